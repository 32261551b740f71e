// The console commands of the symbols, of the breakpoint conditions and of
// the watchpoints.
#include "config/Poste.h"
#include "core/Fichiers.h"
#include "core/Nombres.h"
#include "core/Texte.h"
#include "debugger/Console.h"
#include "debugger/Debogueur.h"
#include "debugger/GestionSymboles.h"
#include "debugger/OutilsMemoire.h"
#include "debugger/PointsArret.h"

namespace {

// Joins the words from `depuis` on with single blanks, with none in front of the first word;
// nothing remains when `depuis` is past the end.
std::string Joint(const TArgumentsConsole& a, size_t depuis) {
    std::string t;
    for (size_t i = depuis; i < a.size(); ++i) t += (t.empty() ? "" : " ") + a[i];
    return t;
}

// A name must have from 1 to LongueurMaxNomSymbole characters, each let through by the name
// field's key filter; backspace is refused on its own.
bool NomSymboleAdmis(const std::string& nom) {
    if (nom.empty() || nom.size() > LongueurMaxNomSymbole) return false;
    for (char c : nom)
        if (c == '\b' || FiltreToucheNomSymbole(c) == 0) return false;
    return true;
}

} // namespace

std::string TConsoleDebogueur::TexteRapport(const TRapportArret& r) const {
    // The probes are passed so a watchpoint's report can name its access.
    return TexteRapportArret(r, D.Sondes);
}

bool TConsoleDebogueur::CmdPaEtendu(const TArgumentsConsole& a) {
    if (a.empty()) {
        // The probes are tidied with OublieSansPtArret before the breakpoint table is listed with
        // them.
        D.Sondes.OublieSansPtArret();
        const auto lignes = LignesPtArret(M.TblPtArret, D.Symboles, D.Sondes);
        if (lignes.empty()) Ecrit("pa : aucun point d'arrêt");
        for (const TLignePtArret& l : lignes) Ecrit(TexteLignePtArret(l));
        return true;
    }
    // Form "ADR si CONDITION"; the condition may span several words.
    if (a.size() < 3 || !EgalSansCasse(a[1], "si")) return Malforme();
    const auto adr = LitAdresse(a[0]);
    if (!adr) return false;
    const uint16_t p = *adr;
    const std::string condition = Joint(a, 2);
    // The condition is checked before the breakpoint is added, so a bad condition leaves the table
    // untouched.
    if (auto erreur = D.Sondes.VerifieCondition(condition)) return Erreur("pa : " + *erreur);
    AjoutePtArret(M.TblPtArret, *adr);
    D.ReDasmDebug();
    D.Sondes.PoseCondition(p, condition);
    // The condition printed is the one the probes now hold for that address.
    Ecrit(Format("pa : point d'arrêt en %.4XH si ", unsigned(p)) + D.Sondes.Condition(p));
    return true;
}

bool TConsoleDebogueur::CmdSym(const TArgumentsConsole& a) {
    TListeSymboles& l = D.Symboles;
    if (a.empty()) {
        if (l.empty()) Ecrit("sym : liste vide");
        for (const TSymbole& s : l) Ecrit(LigneSymbole(s));
        return true;
    }
    // The subcommands: "efface", "tri nom|adresse", and "charge PATH" with the path's words joined
    // again so it may hold blanks.
    if (EgalSansCasse(a[0], "efface") && a.size() == 1) {
        l.clear();
        D.ReDasmDebug();
        Ecrit("sym : liste effacée");
        return true;
    }
    if (EgalSansCasse(a[0], "tri") && a.size() == 2) {
        const bool parNom = EgalSansCasse(a[1], "nom");
        if (!parNom && !EgalSansCasse(a[1], "adresse")) return Malforme();
        if (parNom)
            TrieSymbolesParNom(l);
        else
            TrieSymbolesParAdresse(l);
        D.ReDasmDebug();
        Ecrit(parNom ? "sym : liste triée par nom" : "sym : liste triée par adresse");
        return true;
    }
    if (EgalSansCasse(a[0], "charge") && a.size() >= 2) {
        const std::string chemin = Joint(a, 1);
        std::string pourquoi;
        const auto n = ChargeFichierSymboles(chemin, l, &D.CarteSource, &pourquoi);
        // When the loader gives no reason, the generic read message for that kind of file is used.
        if (!n) return Erreur("sym : " + (pourquoi.empty() ? MessageLecture(GenreFichier(chemin), chemin) : pourquoi));
        D.ReDasmDebug();
        Ecrit(MessageSymbolesAjoutes(*n));
        // A source map also reports how many files and code lines it brought.
        if (EstCarteSource(chemin))
            Ecrit(Format("sym : carte des sources, %zu fichiers, %zu lignes de code", D.CarteSource.Fichiers.size(),
                         D.CarteSource.Plages.size()));
        return true;
    }
    if (a.size() != 2) return Malforme();
    // The name is upper-cased before the check, so "boucle" is stored as BOUCLE.
    const std::string nom = EnMajuscules(a[0]);
    if (!NomSymboleAdmis(nom))
        return Erreur("sym : nom incorrect (40 caractères maxi. parmi A-Z, 0-9, « . » et « _ ») : " + a[0]);
    const auto adr = LitAdresse(a[1]);
    if (!adr) return false;
    // The address goes to AjouteSymbole as bare hexadecimal text, for example 1A2B.
    if (AjouteSymbole(l, nom, Format("%X", unsigned(*adr))) == TAjoutSymbole::ExisteDeja)
        return Erreur(MessageSymboleExiste(nom));
    D.ReDasmDebug();
    // The symbol just added is the last one in the list.
    Ecrit("sym : " + LigneSymbole(l.back()));
    return true;
}

bool TConsoleDebogueur::CmdSurv(const TArgumentsConsole& a) {
    if (a.empty()) {
        if (D.Sondes.Surveillances().empty()) Ecrit("surv : aucun point de surveillance");
        for (const TPointSurv& p : D.Sondes.Surveillances()) Ecrit(TexteSurveillance(p));
        return true;
    }
    TPointSurv p;
    const auto debut = LitAdresse(a[0]);
    if (!debut) return false;
    // Without an end word, the watch covers a single byte.
    p.Debut = p.Fin = *debut;
    bool finLue = false, accesLu = false, vueLue = false;
    for (size_t i = 1; i < a.size(); ++i) {
        const std::string m = EnMajuscules(a[i]);
        // Access and view are tried before the end address, so "surv 100 E" watches writes at
        // 0100H and does not read E as an end. LE and EL both mean both accesses.
        if (!accesLu && (m == "L" || m == "E" || m == "LE" || m == "EL")) {
            p.Acces = m == "L" ? asLecture : m == "E" ? asEcriture : asLes2;
            accesLu = true;
        } else if (const auto vue = VueNommee(a[i]); !vueLue && vue) {
            p.Vue = *vue;
            vueLue = true;
        } else if (!finLue && i == 1) {
            const auto fin = LitAdresse(a[i]);
            if (!fin) return false;
            if (*fin < p.Debut) return Malforme();
            p.Fin = *fin;
            finLue = true;
        } else {
            return Malforme();
        }
    }
    // A watchpoint already set is reported as such, and the command still succeeds.
    const bool ajoute = D.Sondes.AjouteSurveillance(p);
    Ecrit((ajoute ? "surv : " : "surv : déjà posé : ") + TexteSurveillance(p));
    return true;
}

bool TConsoleDebogueur::CmdSurvMoins(const TArgumentsConsole& a) {
    if (a.size() > 1) return Malforme();
    int n = 0;
    if (a.empty()) {
        // With no address every watchpoint goes; the count is taken before they are erased.
        n = int(D.Sondes.Surveillances().size());
        D.Sondes.EffaceSurveillances();
    } else {
        const auto debut = LitAdresse(a[0]);
        if (!debut) return false;
        n = D.Sondes.RetireSurveillance(*debut);
    }
    Ecrit(Format("surv- : %d point%s de surveillance retiré%s", n, n > 1 ? "s" : "", n > 1 ? "s" : ""));
    return true;
}

bool TConsoleDebogueur::CmdSource(const TArgumentsConsole& a) {
    if (a.size() > 1) return Malforme();
    // Without an address the source line is looked up at PC.
    uint16_t adr = M.RegPC;
    if (a.size() == 1) {
        const auto lue = LitAdresse(a[0]);
        if (!lue) return false;
        adr = *lue;
    }
    if (D.CarteSource.Vide()) return Erreur("source : aucune carte des sources (sym charge FICHIER.zdbg)");
    const std::string ligne = TexteSource(D.CarteSource, adr);
    // An empty text means that no line of the source map covers the address.
    if (ligne.empty()) return Erreur(Format("source : aucune ligne du source n'a assemblé %.4XH", unsigned(adr)));
    Ecrit(Format("%.4XH ", unsigned(adr)) + ligne);
    return true;
}
