// The main window's sessions: "Enregistrer une session…" starts recording
// what reaches the machine from outside and, chosen again, stops and writes
// it; "Rejouer une session…" puts the machine at a session's start and plays
// it at the window's speed, the keyboard belonging to the session meanwhile.
// A red dot in the status bar says a recording runs.
#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "config/DossiersUtilisateur.h"
#include "config/EnregistreurSession.h"
#include "config/FichierSession.h"
#include "config/RelectureSession.h"
#include "config/Retour.h"
#include "core/Texte.h"
#include "devices/Capture.h"
#include "ui/BarreEtat.h"
#include "ui/MainForm.h"

namespace {

// "Zorvex-2026-12-09-14h05m33.zsession", as the captures are named.
std::string NomSessionPropose(const THeureLocale& h) {
    // Cuts the capture's name at its last dot and puts ".zsession" there; a name without a dot
    // gives npos to rfind, so substr keeps the whole name and the suffix is only appended.
    std::string nom = NomCapture(h);
    return nom.substr(0, nom.rfind('.')) + ".zsession";
}

const QString FiltreSessions = QStringLiteral("Sessions EmulZorv (*.zsession)");

} // namespace

// FMenu must already exist, since both actions are added to it; the closing MajSession gives the
// first label and status light, which already say "recording" when a session was started before
// the menu was built.
void TMainForm::ConstruitSessions() {
    FMenu->addSeparator();
    ActSession = NouvelleAction(FMenu, QStringLiteral("Enregistrer une session\u2026"), {}, [this] { DialogueSession(); });
    ActSession->setToolTip(QStringLiteral("Enregistre ce que reçoit la machine (frappe, disques, RAZ, débogueur) "
                                          "pour le rejouer à l'identique ; choisi à nouveau, arrête l'enregistrement"));
    ActRejoueSession =
        NouvelleAction(FMenu, QStringLiteral("Rejouer une session\u2026"), {}, [this] { DialogueRejoueSession(); });
    ActRejoueSession->setToolTip(QStringLiteral("Reprend la machine au début d'une session enregistrée et la rejoue"));
    MajSession();
}

// A recording runs exactly while the station holds a recorder; TermineSession and MajSession both
// go by this.
bool TMainForm::EnregistrementEnCours() const { return FPoste.Enregistreur() != nullptr; }

void TMainForm::MajSession() {
    const bool enregistre = EnregistrementEnCours();
    const TRelectureSession* r = FPoste.Relecture();
    // The pointer checks let this run before the actions or the status bar are made. A recording
    // outranks a replay for the status light, and a replay that has ended shows no light.
    if (ActSession)
        ActSession->setText(enregistre ? QStringLiteral("Arrêter l'enregistrement de la session")
                                       : QStringLiteral("Enregistrer une session\u2026"));
    if (FBarreEtat)
        FBarreEtat->AfficheSession(enregistre ? TBarreEtat::TVoyantSession::Enregistrement
                                   : r && r->EnCours() ? TBarreEtat::TVoyantSession::Relecture
                                                       : TBarreEtat::TVoyantSession::Aucune);
}

void TMainForm::CommenceSession(const std::string& chemin) {
    // The machine's clock is brought up to date first, so the recorder starts from the current
    // machine time; the path is kept until TermineSession writes to it.
    FPorte.SynchroniseHorloge(FHote->TempsMachine());
    FPoste.CommenceEnregistrement(FHote->TempsMachine());
    FCheminSession = chemin;
    FHote->MessageStatut("Enregistrement de la session dans " + NomSansDossier(chemin));
    MajSession();
}

void TMainForm::ActiveHistorique() {
    FPorte.SynchroniseHorloge(FHote->TempsMachine());
    // Megabytes become bytes through the shift: 64 gives 64 × 1,048,576 = 67,108,864.
    FPoste.ActiveRetour(FHote->TempsMachine(), uint64_t(Parametres().HistoriqueMo) << 20, true);
}

// The memory chosen in the settings: the history kept within the new limit,
// started, or turned off.
void TMainForm::ChangeHistorique() {
    const uint64_t capacite = uint64_t(Parametres().HistoriqueMo) << 20;
    TRetour* r = FPoste.Retour();
    // A zero limit, or no history yet, goes through ActiveHistorique, which takes the setting as
    // it now stands.
    if (r && capacite > 0) r->ChangeCapacite(capacite);
    else ActiveHistorique();
}

namespace {
// Machine time gone back at each repeat of the key (about thirty a second):
// several times real speed.
constexpr uint64_t ReculParRepetitionMs = 100;
} // namespace

// Called at each repeat of the key. The 250 ms single-shot timer is restarted each time, so it
// fires only once the repeats stop, and FinDuRecul runs then. While the run loop is active, the
// first repeat only asks it to stop, noting whether to resume afterwards; the later repeats do the
// going back.
void TMainForm::PasDeRecul() {
    TRetour* r = FPoste.Retour();
    if (!r) {
        FHote->MessageStatut("Retour en arrière : l'historique est éteint (réglage Historique à 0, ou une session en cours)");
        return;
    }
    if (!FFinRecul) {
        FFinRecul = new QTimer(this);
        FFinRecul->setSingleShot(true);
        FFinRecul->setInterval(250); // no repeat for that long: the key is up
        connect(FFinRecul, &QTimer::timeout, this, [this] { FinDuRecul(); });
    }
    FFinRecul->start();
    if (FPorte.BoucleActive()) { // stopped first; the next repeat goes back
        if (FPorte.EtatCPU() == CPURun) {
            FReprendreApresRecul = true;
            FPorte.DemandeArret();
        }
        return;
    }
    FPorte.SynchroniseHorloge(FHote->TempsMachine());
    // Step in instructions from the clock: at 2000 kHz, 2000 × 100 / 8 = 25,000; a clock under 1
    // kHz would give 0, so the step is raised to 1.
    const uint64_t pas = std::max<uint64_t>(1, uint64_t(FHote->TempsMachine().HorlogeKHz) * ReculParRepetitionMs / 8);
    const uint64_t n = FPorte.Instructions();
    const uint64_t cible = r->Avant(pas);
    std::vector<std::string> avis;
    std::string erreur;
    // A target equal to the current count means the history holds nothing earlier, and VaA is then
    // not called; a failed VaA leaves its reason in erreur.
    if (cible == n || !r->VaA(cible, avis, erreur)) {
        FHote->MessageStatut(cible == n ? "Retour en arrière : début de l'historique" : "Retour en arrière : " + erreur);
        return;
    }
    // Sticky over the repeats of one press, so the printing notice stays in the status line until
    // FinDuRecul clears it.
    FImpressionReculee = FImpressionReculee || r->ImpressionEntre(cible, n);
    FHote->Repeint();
    std::string statut = avis.empty() ? "Retour en arrière : instruction " + NombreFr(int64_t(cible))
                                      : "Retour en arrière : " + avis.front();
    if (FImpressionReculee) statut += std::string(" ; ") + TRetour::AvisImpression; // while the key is held
    FHote->MessageStatut(statut);
}

// Runs 250 ms after the last repeat. The machine is relaunched only if PasDeRecul itself stopped a
// running machine; one already stopped stays stopped.
void TMainForm::FinDuRecul() {
    FImpressionReculee = false;
    if (!FReprendreApresRecul) return;
    FReprendreApresRecul = false;
    FPorte.DemandeLancement();
}

bool TMainForm::TermineSession() {
    // Nothing to write when no recording runs, which counts as success. The history is turned back
    // on once the recording ends, before the file is written, so it returns even when writing
    // fails.
    if (!EnregistrementEnCours()) return true;
    FPorte.SynchroniseHorloge(FHote->TempsMachine());
    const TSession s = FPoste.TermineEnregistrement();
    ActiveHistorique();
    MajSession();
    const std::filesystem::path p(FCheminSession);
    std::error_code ec;
    // The error code of create_directories is ignored: a folder that cannot be made shows up as
    // EcritSession's error instead.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::string erreur;
    if (!EcritSession(s, FCheminSession, erreur)) {
        FHote->MessageErreur("La session n'est pas enregistrée : " + erreur);
        return false;
    }
    FHote->MessageStatut("Session enregistrée : " + NomSansDossier(FCheminSession) + " (" +
                         NombreFr(int64_t(s.Evenements.size())) + " événements, " +
                         NombreFr(int64_t(s.Info.FinInstruction - InstructionDeDepart(s))) + " instructions)");
    return true;
}

bool TMainForm::RejoueSessionFichier(const std::string& chemin) {
    TSession s;
    std::string erreur;
    if (!LitSession(chemin, s, erreur)) {
        FHote->MessageErreur(erreur);
        return false;
    }
    // The model is read before the replay replaces the machine, so that ApresChargement can
    // compare it with the model the session brings.
    const int32_t modele = FPorte.Modele();
    FPorte.SynchroniseHorloge(FHote->TempsMachine());
    if (!FPoste.CommenceRelecture(FHote->TempsMachine(), std::move(s), erreur)) {
        FHote->MessageErreur("La session " + chemin + " ne peut pas être rejouée : " + erreur);
        return false;
    }
    TRelectureSession* r = FPoste.Relecture();
    // "Vitesse réelle" paces at the session's clock, which its events may change.
    FHote->ChoisitVitesse(FHote->VitesseReelle(), FHote->TempsMachine().HorlogeKHz);
    // The pacing follows every clock change the session's events make, keeping "Vitesse réelle" at
    // the session's speed.
    r->SurHorloge = [this](uint32_t kHz) { FHote->ChoisitVitesse(FHote->VitesseReelle(), kHz); };
    // Reset so that SuitRelecture reports the end of this replay once.
    FFinRelectureDite = false;
    ApresChargement(modele);
    FBarreEtat->MajLumieres();
    FHote->MessageStatut("Relecture de la session " + NomSansDossier(chemin));
    MajSession();
    // Started only when the machine is neither in its run loop nor running, so a replay chosen
    // while running just goes on.
    if (!FPorte.BoucleActive() && FPorte.EtatCPU() != CPURun) FPorte.DemandeLancement();
    return true;
}

// Called at each stop of the run loop.
void TMainForm::SuitRelecture() {
    const TRelectureSession* r = FPoste.Relecture();
    // Nothing is said while the replay goes on, when there is none, or a second time.
    if (!r || r->EnCours() || FFinRelectureDite) return;
    FFinRelectureDite = true;
    MajSession();
    if (r->Etat() == TEtatRelecture::Desynchronisee)
        FHote->MessageErreur(r->Message());
    else
        FHote->MessageStatut(r->Message());
}

std::optional<QString> TMainForm::ChoisitFichierSession(bool rejouer) {
    // When the test hook is set it decides alone, and no dialog or folder is involved.
    if (ChoixFichierSession) return ChoixFichierSession(rejouer);
    std::string dossier = DossierSessions(FDossiers);
    std::error_code ec;
    // Saving creates the sessions folder; replaying falls back to the data folder when that folder
    // does not exist.
    if (!rejouer) std::filesystem::create_directories(dossier, ec);
    else if (!std::filesystem::is_directory(dossier, ec)) dossier = FDossiers.Donnees;
    std::optional<QString> r;
    // The keyboard capture is released during the modal dialog and put back as it was afterwards,
    // whatever was chosen.
    const bool capture = SuspendCapture();
    FHote->Modale([&] {
        QFileDialog d(this, rejouer ? QStringLiteral("Rejouer une session") : QStringLiteral("Enregistrer une session"),
                      QString::fromStdString(dossier), FiltreSessions);
        d.setAcceptMode(rejouer ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        d.setFileMode(rejouer ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        d.setDefaultSuffix(QStringLiteral("zsession"));
        if (!rejouer) d.selectFile(QString::fromStdString(NomSessionPropose(FHote->HeureLocale())));
        if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()) r = d.selectedFiles().first();
        return r.has_value();
    });
    RetablitCapture(capture);
    return r;
}

void TMainForm::DialogueSession() {
    if (EnregistrementEnCours()) {
        TermineSession();
        return;
    }
    // The same command stops a running recording or else asks where to start a new one.
    if (const auto chemin = ChoisitFichierSession(false)) CommenceSession(chemin->toStdString());
}

void TMainForm::DialogueRejoueSession() {
    if (const auto chemin = ChoisitFichierSession(true)) RejoueSessionFichier(chemin->toStdString());
}
