// The CPU window's "Suivi" button and the windows of the execution tools;
// the places of the debugger's windows.
#include <QAction>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "config/Parametres.h"
#include "config/Poste.h"
#include "debugger/CPUForm.h"
#include "debugger/Console.h"
#include "debugger/DasmForm.h"
#include "debugger/DispositionQt.h"
#include "debugger/EditAdresseQt.h"
#include "debugger/HistoriqueForm.h"
#include "debugger/ProfilForm.h"

namespace {

constexpr int Droite = 368; // the register column's left edge, as CPUForm.cpp has it

} // namespace

// Builds the "Suivi" button, which stays disabled until AfficheSuivi enables it from the logic's
// controls. The history and profile windows are made once here as children of this window, so
// later code uses HistoriqueForm and ProfilForm without checks.
void TCPUForm::CreeSuivi() {
    BtnSuivi = new QPushButton(QStringLiteral("Suivi"), this);
    BtnSuivi->setGeometry(Droite + 140, 440, 136, 24);
    BtnSuivi->setToolTip(QStringLiteral("Trace, historique, profil et couverture de l'ex\u00e9cution"));
    BtnSuivi->setEnabled(false);
    MenuSuivi = new QMenu(BtnSuivi);
    ActTrace = MenuSuivi->addAction(QStringLiteral("Trace\u2026"), this, [this] { BasculeTrace(); });
    ActHistorique = MenuSuivi->addAction(QStringLiteral("Historique"), this, [this] {
        HistoriqueForm->show();
        HistoriqueForm->raise();
        HistoriqueForm->activateWindow();
    });
    ActProfil = MenuSuivi->addAction(QStringLiteral("Profil"), this, [this] {
        ProfilForm->show();
        ProfilForm->raise();
        ProfilForm->activateWindow();
    });
    ActCouverture = MenuSuivi->addAction(QStringLiteral("Couverture"));
    ActCouverture->setCheckable(true);
    ActCouverture->setToolTip(QStringLiteral("Les octets ex\u00e9cut\u00e9s, lus et \u00e9crits en couleur dans les "
                                             "fen\u00eatres de donn\u00e9es et de code"));
    // triggered carries the new checked state, so ticking sends "couverture marche" and unticking
    // "couverture arret"; AfficheSuivi then sets the tick from the real state after the command.
    connect(ActCouverture, &QAction::triggered, this,
            [this](bool marche) { ExecuteMots({"couverture", marche ? "marche" : "arret"}); });
    BtnSuivi->setMenu(MenuSuivi);
    HistoriqueForm = new THistoriqueForm(D, this);
    ProfilForm = new TProfilForm(D, this);
    SuitFenetre(HistoriqueForm, TGenreFenetre::Historique);
    SuitFenetre(ProfilForm, TGenreFenetre::Profil);
    HistoriqueForm->SurAdresse = [this](uint16_t a, uint8_t b) { MontreCode(a, b); };
    ProfilForm->SurAdresse = [this](uint16_t a, uint8_t b) { MontreCode(a, b); };
    // The default picker is a save dialog; the tests replace this function, and an empty string
    // means cancelled.
    ChoisitFichierTrace = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Trace de l'ex\u00e9cution"), QString(),
                                            QStringLiteral("Traces (*.txt);;Tous les fichiers (*)"));
    };
}

void TCPUForm::BasculeTrace() {
    if (D.Suivi.Trace()) {
        ExecuteMots({"trace", "arret"});
        return;
    }
    const QString chemin = ChoisitFichierTrace();
    if (!chemin.isEmpty()) ExecuteMots({"trace", chemin.toStdString()});
}

// Joins the words with single blanks and echoes them behind "debug> ", so {"trace", "arret"} shows
// "debug> trace arret", then writes each output line. Without a console or with no words nothing
// is echoed or run. AfficheSuivi follows every command, because trace and coverage commands change
// the menu.
void TCPUForm::ExecuteMots(const std::vector<std::string>& mots) {
    if (!FConsole || mots.empty()) return;
    std::string ligne;
    for (const std::string& m : mots) ligne += (ligne.empty() ? "" : " ") + m;
    EcritConsole(QStringLiteral("debug> ") + QString::fromStdString(ligne));
    std::vector<std::string> sortie;
    FConsole->ExecuteMots(mots, sortie);
    for (const std::string& l : sortie) EcritConsole(QString::fromStdString(l));
    AfficheSuivi();
}

void TCPUForm::Recule(const char* commande) {
    // The shortcuts come here as well, so they obey the button's state: nothing is sent while it
    // is disabled.
    if (!SBRecule->isEnabled()) return;
    ExecuteMots({commande});
}

void TCPUForm::AfficheRecul() {
    // All three back buttons share one condition: a connected console, a workstation whose Retour
    // is set, and the logic's StepOver control allowed.
    const bool possible = FConsole && FPoste && FPoste->Retour() && D.Controles().StepOver;
    for (QToolButton* b : {SBRecule, SBReculePasse, SBReculeJusqua}) b->setEnabled(possible);
}

void TCPUForm::AfficheSuivi() {
    BtnSuivi->setEnabled(D.Controles().BoutonsFenetres);
    ActTrace->setEnabled(FConsole != nullptr);
    ActCouverture->setEnabled(FConsole != nullptr);
    ActTrace->setText(D.Suivi.Trace() ? QStringLiteral("Arr\u00eater la trace") : QStringLiteral("Trace\u2026"));
    const bool couverture = D.Suivi.Couverture().Actif();
    ActCouverture->setChecked(couverture);
    // FCouvertureVue holds the last state shown, so the data and code windows are refreshed only
    // when coverage turns on or off.
    if (couverture != FCouvertureVue) {
        // The memory and code windows put their colours on or off.
        FCouvertureVue = couverture;
        D.MajFenDonnees();
        D.MajFenCode();
    }
    HistoriqueForm->Affiche();
    ProfilForm->Affiche();
}

void TCPUForm::MontreCode(uint16_t adresse, uint8_t banque) {
    TDasmForm* code = nullptr;
    // The windows have no meta-object of their own: findChildren would take any widget.
    for (QObject* o : children())
        if (auto* w = dynamic_cast<TDasmForm*>(o); w && w->isVisible()) code = w;
    if (!code) {
        code = new TDasmForm(D, this);
        SuitFenetre(code, TGenreFenetre::Code);
        code->show();
    }
    TFenetreCode& f = code->Fenetre();
    // 512 bytes from the address, clamped at the top: from FF00H the end would be 100FFH and
    // becomes FFFFH; the sum is an int, so it does not wrap.
    f.ChangeAdresses(adresse, std::min(adresse + 0x1FF, 0xFFFF));
    // Bank 1 selects Banque1 only when the window offers a choice; for any other bank a window
    // left on Banque1 returns to the CPU view, otherwise the current view stays.
    if (banque == 1 && f.ChoixUtilisables()) f.Choisit(TVueMemoire::Banque1);
    else if (f.Choix() == TVueMemoire::Banque1) f.Choisit(TVueMemoire::CPU);
    code->Affiche();
    if (code->LBCode->count()) code->LBCode->setCurrentRow(0);
    code->raise();
    code->activateWindow();
}

// Disposition must be set before the first window is tracked.
void TCPUForm::SuitFenetre(QWidget* w, TGenreFenetre genre) { Disposition->Suit(w, genre); }
