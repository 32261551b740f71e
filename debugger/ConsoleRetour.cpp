// The console commands that go back in the machine's time (config/Retour.h):
// back N instructions, back over a call, back to the previous stop.
#include "config/Poste.h"
#include "config/Retour.h"
#include "core/Nombres.h"
#include "core/Texte.h"
#include "debugger/Console.h"
#include "debugger/Debogueur.h"

namespace {

// The stop cause printed when the history cannot go back any further.
constexpr const char* CauseDebutHistorique = "début de l'historique";

} // namespace

// Null when the workstation keeps no history; the error is already written then, so callers only
// return false.
TRetour* TConsoleDebogueur::RetourPret(const char* commande) {
    TRetour* r = FPoste.Retour();
    if (!r) Erreur(std::string(commande) + " : l'historique est éteint (réglage Historique à 0, ou une session en cours)");
    return r;
}

// VaA moves the machine to the instruction count `instant`; each notice it gives is printed with
// the command's name in front, and its failure becomes the command's error.
bool TConsoleDebogueur::Recule(TRetour& r, uint64_t instant, const char* commande) {
    std::vector<std::string> avis;
    std::string erreur;
    if (!r.VaA(instant, avis, erreur)) return Erreur(std::string(commande) + " : " + erreur);
    for (const std::string& a : avis) Ecrit(std::string(commande) + " : " + a);
    return true;
}

// The printer's host output cannot be taken back: said when the step back
// crossed characters it printed.
void TConsoleDebogueur::DitImpression(const TRetour& r, uint64_t avant, const char* commande) {
    // The span runs from the count reached after going back up to `avant`, the count before it.
    if (r.ImpressionEntre(M.NbInstructions, avant)) Ecrit(std::string(commande) + " : " + TRetour::AvisImpression);
}

bool TConsoleDebogueur::CmdRecule(const TArgumentsConsole& a) {
    uint64_t n = 1;
    // The count defaults to 1; a malformed count makes the whole command malformed.
    if (!LitBudget(a, n)) return Malforme();
    TRetour* r = RetourPret("recule");
    if (!r) return false;
    const uint64_t present = M.NbInstructions;
    const uint64_t cible = r->Avant(n);
    if (!Recule(*r, cible, "recule")) return false;
    DitImpression(*r, present, "recule");
    // Avant gives a later target when the history is shorter than n. With present 1000 and n 50,
    // the target 980 gives 980 + 50 ≠ 1000, so the start of the history is reported. Otherwise the
    // report counts the n instructions gone back.
    if (cible + n != present) Ecrit(TexteRapportArret(CauseDebutHistorique, M.RegPC));
    else Ecrit(TexteRapportArret({TCauseArret::Budget, M.RegPC, present - cible}));
    // The count 0 is passed to D.Arret only so the windows are redrawn as after a stop.
    D.Arret({TCauseArret::Budget, M.RegPC, 0}); // the windows as after a stop
    return true;
}

bool TConsoleDebogueur::CmdReculePasse(const TArgumentsConsole& a) {
    if (!a.empty()) return Malforme();
    TRetour* r = RetourPret("recule-passe");
    if (!r) return false;
    // At or before the first kept instruction there is nothing to go back over; this is a success
    // with no move.
    if (M.NbInstructions <= r->Debut()) {
        Ecrit(TexteRapportArret(CauseDebutHistorique, M.RegPC));
        return true;
    }
    const uint64_t present = M.NbInstructions;
    if (!r->AvantAppel()) return Erreur("recule-passe : l'instruction précédente n'a pas pu être atteinte");
    DitImpression(*r, present, "recule-passe");
    // The report counts the instructions gone back, taken from the fall of NbInstructions.
    const TRapportArret rapport{TCauseArret::ArretTemporaire, M.RegPC, present - M.NbInstructions};
    Ecrit(TexteRapportArret(rapport));
    D.Arret(rapport);
    return true;
}

bool TConsoleDebogueur::CmdReculeJusqua(const TArgumentsConsole& a) {
    if (!a.empty()) return Malforme();
    TRetour* r = RetourPret("recule-jusqua");
    if (!r) return false;
    const uint64_t present = M.NbInstructions;
    // When a previous stop is known, its own report is printed and given to the windows; otherwise
    // the machine goes back to the start of the history.
    if (const auto arret = r->DernierArret()) {
        DitImpression(*r, present, "recule-jusqua");
        Ecrit(TexteRapport(arret->second));
        D.Arret(arret->second);
        return true;
    }
    if (!Recule(*r, r->Debut(), "recule-jusqua")) return false;
    DitImpression(*r, present, "recule-jusqua");
    Ecrit(TexteRapportArret(CauseDebutHistorique, M.RegPC));
    D.Arret({TCauseArret::Budget, M.RegPC, 0});
    return true;
}

bool TConsoleDebogueur::CmdHistoire(const TArgumentsConsole& a) {
    if (!a.empty()) return Malforme();
    TRetour* r = RetourPret("retour");
    if (!r) return false;
    // Bytes are shown as Ko (>> 10) and the capacity as Mo (>> 20); the duration in µs is divided
    // by 1e6 to give seconds with one decimal.
    Ecrit("retour : instructions " + NombreFr(int64_t(r->Debut())) + " à " + NombreFr(int64_t(r->Fin())) + ", " +
          NombreFr(double(r->DureeUs()) / 1e6, 1) + " s de la machine, " + NombreFr(int64_t(r->NbInstantanes())) +
          " instantanés, " + NombreFr(int64_t(r->Octets() >> 10)) + " Ko sur " +
          NombreFr(int64_t(r->Capacite() >> 20)) + " Mo");
    return true;
}
