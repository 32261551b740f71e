#include "config/Demarrage.h"

#include <clocale>
#include <cstdio>

#include "config/ChargeRoms.h"
#include "config/Modeles.h"
#include "config/Parametres.h"
#include "config/Poste.h"
#include "core/Fichiers.h"
#include "core/Machine.h"
#include "debugger/SymbolesRom.h"
#include "devices/Ecran.h"
#include "disks/OptionDisque.h"

namespace {

// One loader's outcome: true when it loaded, or when its failure was told
// and the sequence goes on (`ok` then falls).
bool Suite(const TOptionsDemarrage& o, const std::string& erreur, bool& ok) {
    if (erreur.empty()) return true;
    ok = false;
    return o.Echec && o.Echec(erreur);
}

// The settings and what does not depend on the images.
void Initialise(TMachine& m, TParametres& p, const TOptionsDemarrage& o) {
    p.ProgDir = AvecSeparateur(o.DossierProgramme);
    if (o.DossierParametres) p.DossierParametres = *o.DossierParametres;
    m.Machines = ListeModeles();
    if (o.EcritParametres)
        LitParametres(m, p);
    else
        LitParametresSansEcrire(m, p);
    // Display: the bitmap and its row references belong to the machine record.
    m.GraphX = m.GraphY = m.GraphZ = 0;
    if (o.Affichage) {
        m.IndCoulTxt = o.Affichage->CouleurTexte;
        m.PlansGraph = uint8_t(o.Affichage->Plans);
        m.IndCoulGrph = o.Affichage->Schema;
    }
    ChoisitCouleurs(m);
    // Printer: no job open, no graphics hardcopy under way.
    m.ImprEnCours = false;
    m.ImpGraph = false;
    m.InitMachine();
    m.InitCount = m.Hote ? m.Hote->TickCount() : 0;
    m.ChoisitModele(o.Modele.value_or(m.Machine));
    m.AncienneMach = m.Machine;
    if (o.ModeClavier) m.ModClavParam = m.ModeClavier = *o.ModeClavier;
}

std::string ChargePromDonnee(TMachine& m, const std::string& nom, bool exigee) {
    if (exigee && GenreFichier(nom) == TLectureFichier::Absent) return MessageFichierAbsent(nom);
    return ChargeRom128K(m, nom);
}

// The image a loader takes: the one the options give, else the settings'
// one; nothing for an empty name given.
std::optional<std::string> Nom(const std::optional<std::string>& donne, const std::string& parametre) {
    if (!donne) return parametre;
    if (donne->empty()) return std::nullopt;
    return donne;
}

// The character generator, the boot ROM and the PROM, in that order.
bool ChargeImages(TPoste& poste, const TOptionsDemarrage& o, bool& ok) {
    TMachine& m = poste.Machine();
    const TParametres& p = poste.Parametres;
    if (const auto genCar = Nom(o.GenCar, p.GenCarZorv); genCar && !Suite(o, ChargeGenCar(m, *genCar), ok))
        return false;
    m.PtrFonte80 = &m.Fonte80;
    m.PtrFonte128 = &m.Fonte128;
    m.FonteSelect = 0;
    if (const auto rom = Nom(o.RomBoot, p.RomBootZorv); rom && !Suite(o, ChargeRomBoot(m, *rom), ok)) return false;
    if (const auto prom = Nom(o.Prom, p.ROM128KZorv); prom && !Suite(o, ChargePromDonnee(m, *prom, o.PromExigee), ok))
        return false;
    if (o.SymbolesRom) ChargeSymbolesRom(poste.Debogueur(), p.RomBootZorv); // QBM71K.sym beside QBM71K.bin
    return true;
}

// A file into bank 0 from `adr`: at most the whole address space, and not past FFFFH.
std::string ChargeFichier(TMachine& m, uint16_t adr, const std::string& nom) {
    std::vector<uint8_t> octets;
    const TLectureFichier r = LitFichierEntier(nom, octets, 0x10000);
    if (r != TLectureFichier::Ok) return MessageLecture(r, nom);
    if (size_t(adr) + octets.size() > 0x10000) {
        char texte[64];
        std::snprintf(texte, sizeof texte, " dépasse FFFFH s'il est chargé en %.4XH", unsigned(adr));
        return "Le fichier " + nom + texte;
    }
    for (size_t i = 0; i < octets.size(); ++i) m.WriteBank(uint16_t(adr + i), 0, octets[i]);
    return {};
}

std::string InsereDisque(TLecteurs& lecteurs, const std::string& texte, const std::string& separateur) {
    TOptionDisque disque;
    std::string erreur;
    if (!AnalyseOptionDisque(texte, disque, erreur)) return erreur;
    return InsereOptionDisque(lecteurs, disque, separateur);
}

} // namespace

TOptionsDemarrage OptionsDemarrageFenetre(TMachine& m, const std::string& progDir) {
    TOptionsDemarrage o;
    o.DossierProgramme = progDir;
    o.SymbolesRom = true;
    // Shown in an error box, then the window is asked to close (the other
    // images are still loaded).
    o.Echec = [&m](const std::string& erreur) {
        if (m.Hote) {
            m.Hote->MessageErreur(erreur);
            m.Hote->PosteMessage(MsgFermeture);
        }
        return true;
    };
    return o;
}

bool MiseSousTension(TPoste& poste, const TOptionsDemarrage& o) {
    TMachine& m = poste.Machine();
    Initialise(m, poste.Parametres, o);
    bool ok = true;
    if (!ChargeImages(poste, o, ok)) return false;
    std::setlocale(LC_NUMERIC, "C");
    m.CaptureClav = false;
    if (o.Preparation && !Suite(o, o.Preparation(m), ok)) return false;
    for (const auto& [adr, nom] : o.Charges)
        if (!Suite(o, ChargeFichier(m, adr, nom), ok)) return false;
    poste.Lecteurs.InitGeometrie(poste.Parametres.TypeDsq12); // drives 1 and 2 as the settings say
    for (const std::string& disque : o.Disques)
        if (!Suite(o, InsereDisque(poste.Lecteurs, disque, o.SeparateurMilliers), ok)) return false;
    if (o.PC) m.RegPC = *o.PC;
    if (o.SelMem) m.SelMem = *o.SelMem;
    return ok;
}
