#include "cli/PrepareMachine.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

#include "cli/ConsoleBdos.h"
#include "cli/ImprimanteRun.h"
#include "config/ChargeRoms.h"
#include "config/Demarrage.h"
#include "config/DossiersUtilisateur.h"
#include "config/EtatPoste.h"
#include "config/Parametres.h"
#include "config/Poste.h"
#include "core/Fichiers.h"
#include "core/Machine.h"
#include "devices/Ecran.h"

namespace {

// Files loaded into RAM: at most the whole address space.
bool LitFichier(const std::string& nom, std::vector<uint8_t>& octets, std::string& erreur) {
    const TLectureFichier r = LitFichierEntier(nom, octets, 0x10000);
    erreur = MessageLecture(r, nom);
    return r == TLectureFichier::Ok;
}

std::string NomComplet(const std::string& nom) {
    std::error_code ec;
    const auto p = std::filesystem::absolute(nom, ec);
    return ec ? nom : p.string();
}

// The folder of the running executable, where the window finds its images.
std::string DossierProgramme() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("./") : AvecSeparateur(exe.parent_path().string());
}

// An image the options name; else (without --no-rom or --bdos) the
// settings' one, from EmulZorv.ini beside the executable or the default
// names there; else none.
std::optional<std::string> Image(const std::string& donnee, bool defauts) {
    if (!donnee.empty()) return NomComplet(donnee);
    if (defauts) return std::nullopt;
    return std::string();
}

// The console program of --bdos, at 0100H once the machine is reset.
std::string PrepareProgrammeBdos(TMachine& m, const std::string& nom) {
    std::vector<uint8_t> prog;
    std::string err;
    if (!LitFichier(nom, prog, err)) return err;
    if (!PrepareBdos(m, prog)) return MessageFichierTropGros(nom);
    return {};
}

} // namespace

std::string SeparateurMilliers() { return SeparateurMilliersFr; }

// Set-up of the machine from the options; an empty text when it went well.
// The first loader that fails ends it with its message.
std::string PrepareMachine(TPoste& poste, const TOptionsRun& o) {
    // The window's folders: beside the executable in a build folder, the
    // images in share/emulzorv and the settings in ~/.config once installed.
    const TDossiers dossiers = ChoisitDossiers(DossierProgramme(), TEnvironnementDossiers::DuProcessus());
    TOptionsDemarrage d;
    d.DossierProgramme = dossiers.Programme;
    d.DossierParametres = dossiers.Parametres;
    d.EcritParametres = false; // never written from here
    const bool defauts = !o.SansRom && !o.Bdos;
    d.GenCar = Image(o.GenCar, defauts);
    d.RomBoot = Image(o.Rom, defauts);
    d.Prom = Image(o.Prom, defauts);
    d.PromExigee = !o.Prom.empty(); // named on purpose
    if (o.ModeleDonne) d.Modele = o.Modele;
    d.ModeClavier = o.ModeClavier;
    d.Affichage = TAffichageDemarrage{o.CouleurTexte, o.Plans, o.Schema};
    if (o.Bdos) d.Preparation = [nom = *o.Bdos](TMachine& m) { return PrepareProgrammeBdos(m, nom); };
    d.Charges = o.Charges;
    d.Disques = o.Disques;
    d.SeparateurMilliers = SeparateurMilliers();
    if (o.PC) d.PC = uint16_t(*o.PC);
    if (o.SelMem) d.SelMem = uint8_t(*o.SelMem);
    std::string erreur;
    d.Echec = [&erreur](const std::string& e) {
        erreur = e;
        return false;
    };
    MiseSousTension(poste, d);
    return erreur;
}

// The virtual clock starts from the host's local date and time.
THeureLocale HeureDeDepart() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

uint32_t GraineDesOptions(const TOptionsRun& o) { return o.Graine ? uint32_t(*o.Graine) : GraineAleatoire(); }

std::string PreparePoste(TPosteVirtuel& poste, const TOptionsRun& o, TImprimanteRun& imprimante,
                         void (*ligne)(const std::string&)) {
    THoteVirtuel& hote = poste.HoteVirtuel;
    hote.NsParInstruction = o.NsParInstruction;
    hote.HorlogeKHz = o.HorlogeKHz;
    hote.VitesseReelle = o.VitesseReelle;
    hote.Cadence.ChoisitHorloge(o.HorlogeKHz);
    hote.Origine = HeureDeDepart();
    // One line each, nothing kept however long the run.
    hote.ConserveBoites = false;
    hote.SurMessage = ligne;
    if (std::string e = PrepareMachine(poste, o); !e.empty()) return e;
    return imprimante.Prepare(poste, o);
}

bool ChargeEtatDesOptions(TPosteVirtuel& poste, const TOptionsRun& o, void (*ligne)(const std::string&)) {
    if (o.EtatEntree.empty()) return true;
    TChargementEtat c;
    const bool force = o.EtatForce;
    c.SurImageChangee = [force](const std::string&) { return force ? TChoixDisque::Remettre : TChoixDisque::Refuser; };
    const bool ok = ChargeEtat(poste, &poste.HoteVirtuel, o.EtatEntree, c);
    for (const std::string& m : c.Messages) ligne(m);
    if (!ok) ligne(c.Erreur + (c.Erreur.find("a changé") != std::string::npos ? " (--state-force le remet quand même)" : ""));
    return ok;
}

bool SauveEtatDesOptions(TPosteVirtuel& poste, const TOptionsRun& o, void (*ligne)(const std::string&)) {
    if (o.EtatSortie.empty()) return true;
    DessineEcran(poste.Machine());
    std::string erreur;
    if (SauveEtat(poste, &poste.HoteVirtuel, o.EtatSortie, erreur)) return true;
    ligne(erreur);
    return false;
}
