/*
 * Builds the workstation and wires it together. The constructor creates the machine and points it
 * at the drive table, seeds it, gives the drive lights the host's clock, subscribes the main
 * window to the dispatcher and creates the debugger as a CPU observer. Most other methods forward
 * to free functions, passing the machine and Parametres. The history, the session recorder and the
 * replay are reset in turn so that a new one never starts beside the others. The virtual
 * workstation plugs its own host and raw printer into the machine and unplugs them in its
 * destructor.
 */
#include "config/Poste.h"

#include <algorithm>
#include <random>

#include "config/Demarrage.h"
#include "config/EnregistreurSession.h"
#include "config/RelectureSession.h"
#include "config/Retour.h"
#include "core/Fichiers.h"
#include "debugger/Debogueur.h"
#include "devices/Imprimante.h"

// A fresh random_device per call; one value is drawn from it.
uint32_t GraineAleatoire() {
    std::random_device entropie;
    return entropie();
}

TPoste::TPoste(uint32_t graine) : FMachine(std::make_unique<TMachine>()) {
    FMachine->Lecteurs = &Lecteurs;
    FMachine->Germe(graine);
    // While no host is connected, the drive lights read a clock of 0.
    Activite.Horloge = [this] { return FMachine->Hote ? FMachine->Hote->TickCount() : 0; };
    Lecteurs.Observateurs.push_back(&Activite);
    Distributeur.AbonneFenetre(FenPrincipale, [this](const TMessage& m) { RecoitMessagePrincipal(m); });
    FDebogueur = std::make_unique<TDebogueur>(*FMachine, Distributeur);
    AjouteObservateur(FDebogueur.get());
    // The bank choice goes to the CPU window, which passes it on to the
    // debugger windows open at that time.
    FenetresDebogueur = [this] { return std::vector<TIdFenetre>{FDebogueur->FenCPU()}; };
}

TPoste::~TPoste() {
    // The members are destroyed after this body; the machine loses its links to the host, printer,
    // observers and drive table before they go.
    FMachine->Hote = nullptr;
    FMachine->Imprimante = nullptr;
    FMachine->Observateurs.clear();
    FMachine->Lecteurs = nullptr;
}

void TPoste::ConnecteHote(IHote* hote) { FMachine->Hote = hote; }

void TPoste::AjouteObservateur(IObservateurCPU* o) { FMachine->Observateurs.push_back(o); }

void TPoste::RetireObservateur(IObservateurCPU* o) {
    auto& v = FMachine->Observateurs;
    // Erase-remove drops every copy of `o`; an observer that was never added leaves the list as it
    // is.
    v.erase(std::remove(v.begin(), v.end(), o), v.end());
}

void TPoste::RecoitMessagePrincipal(const TMessage& message) {
    // A run request goes to SurDemandeLancement when one is set, otherwise to the run loop with
    // the default budget UINT64_MAX.
    if (message.Numero == MsgLanceEmulation) {
        if (SurDemandeLancement)
            SurDemandeLancement();
        else
            LanceBoucle();
    }
    if (message.Numero == MsgFermeture && SurFermeture) SurFermeture();
}

void TPoste::LanceBoucle(uint64_t budget) {
    FDernierArret = FMachine->LanceEmulation(budget);
}

TReglagesEmulateur TPoste::LitReglagesEmulateur() const { return ::LitReglagesEmulateur(*FMachine, Parametres); }

TEffetsEmulateur TPoste::AppliqueReglagesEmulateur(const TReglagesEmulateur& r) {
    const TModificationHote modification(*FMachine); // a session being recorded keeps it
    return ::AppliqueReglagesEmulateur(r, *FMachine, Parametres, FenetresDebogueur);
}

void TPoste::PrendTailleFonte() { ::PrendTailleFonte(*FMachine); }

TReglagesImprimante TPoste::LitReglagesImprimante(const std::string& texteTemps) const {
    return ::LitReglagesImprimante(*FMachine, Parametres, texteTemps);
}

TEffetsImprimante TPoste::AppliqueReglagesImprimante(const TReglagesImprimante& r) {
    const TModificationHote modification(*FMachine);
    return ::AppliqueReglagesImprimante(r, *FMachine, Parametres);
}

bool TPoste::EcritParametres() const { return EcrireParametres(*FMachine, Parametres); }

bool TPoste::EnregistreImages() { return GestionDisques.EnregistreImages(*FMachine, Parametres); }

std::unique_ptr<TImprimante> TPoste::NouvelleImprimante(ISurfaceImpression& surface) {
    return std::make_unique<TImprimante>(*FMachine, surface);
}

void TPoste::ActiveRetour(THorlogeMachine& horloge, uint64_t capacite, bool hoteMuet) {
    // Reset first, so a capacity of 0, an active session or a machine journal all leave the
    // history off, and an old history never survives a new one.
    FRetour.reset();
    if (capacite > 0 && !FEnregistreur && !FRelecture && !FMachine->Journal)
        FRetour = std::make_unique<TRetour>(*this, horloge, capacite, hoteMuet);
}

void TPoste::CommenceEnregistrement(THorlogeMachine& horloge) {
    // Any history and replay end, and the old recorder is destroyed before the new one is built,
    // so two never coexist.
    FRetour.reset();
    FRelecture.reset();
    FEnregistreur.reset();
    FEnregistreur = std::make_unique<TEnregistreurSession>(*this, horloge);
}

TSession TPoste::TermineEnregistrement() {
    // Without a recording, an empty session is returned.
    if (!FEnregistreur) return {};
    TSession s = FEnregistreur->Termine();
    FEnregistreur.reset();
    return s;
}

bool TPoste::CommenceRelecture(THorlogeMachine& horloge, TSession session, std::string& erreur) {
    // The folder is made first, so failing here ends no recording, history or replay.
    auto dossier = std::make_unique<TDossierTemporaire>("emulzorv-session");
    if (dossier->Chemin.empty()) {
        erreur = "Impossible de créer un dossier temporaire pour les images de la session";
        return false;
    }
    // Once past the folder check, the recording and history are ended whether or not Commence
    // succeeds.
    TermineEnregistrement();
    FRetour.reset();
    auto r = TRelectureSession::Commence(*this, horloge, std::move(session), dossier->Chemin, erreur);
    if (!r) return false;
    FRelecture = std::move(r); // the former replay's images go only now
    // Replaced after the replay: the former replay is destroyed on the line above while its image
    // folder still exists.
    FDossierRelecture = std::move(dossier);
    return true;
}

void TPoste::TermineRelecture() { FRelecture.reset(); }

bool TPoste::Demarre(const std::string& progDir) {
    const bool ok = MiseSousTension(*this, OptionsDemarrageFenetre(*FMachine, progDir));
    // Read after start-up, once Parametres holds the settings folder.
    GestionDisques.CheminRecentes = CheminParametres(Parametres);
    GestionDisques.Recentes = LitImagesRecentes(GestionDisques.CheminRecentes);
    return ok;
}

std::vector<std::string> TPoste::MonteImages(const std::string& separateurMilliers) {
    std::vector<std::pair<int, std::string>> images;
    // Only drives 1, 2 and 9 to 12 are looked at, empty names skipped: with D1 and D10 set, two
    // pairs go to the drive table.
    for (int lecteur : LecteursEnregistres) {
        const std::string& chemin = Parametres.ChargeImages[size_t(lecteur)];
        if (!chemin.empty()) images.emplace_back(lecteur, chemin);
    }
    return Lecteurs.ChargeImages(images, separateurMilliers);
}

// The base part is built first, so Machine() already exists for the host and printer.
TPosteVirtuel::TPosteVirtuel(uint32_t graine) : TPoste(graine), HoteVirtuel(&Machine()), Imprimante(Machine()) {
    HoteVirtuel.Distributeur = &Distributeur;
    ConnecteHote(&HoteVirtuel);
    ConnecteImprimante(&Imprimante);
}

TPosteVirtuel::~TPosteVirtuel() {
    // Detached before the host and printer members are destroyed, which happens after this body.
    ConnecteHote(nullptr);
    ConnecteImprimante(nullptr);
}
