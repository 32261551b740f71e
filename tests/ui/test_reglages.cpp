// The two settings windows opened from the toolbar while the machine runs:
// their controls, OK and cancel, the settings file, and the keyboard hook
// given back afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "config/ImprForm.h"
#include "config/ParamsForm.h"
#include "config/Poste.h"
#include "config/Retour.h"
#include "ui/BarreEtat.h"
#include "ui/MainForm.h"
#include "FenetreTest.h"

namespace {

// The settings file fixes model T7E, 8-point printing, a manual job end and switches 255, so every
// test starts from known values that the dialogs then show.
struct FenetresReglages : TFenetreTest {
    FenetresReglages() : TFenetreTest("reglages", RomsTest::Compteur()) {}
    void SetUp() override {
        TFenetreTest::SetUp();
        EcritTexte("EmulZorv.ini", "[Machine]\nMachine=T7E\n[Impression]\nPoints=8\nAttente=-1\n[Switches]\nSwitches=255\n");
    }
    // The ASSERT only returns from Cree. The test goes on with the failure recorded.
    void Cree() {
        TFenetreTest::Cree();
        ASSERT_TRUE(f->ChargementReussi());
    }
    // 30 ms from now, from inside the running machine: clicks `bouton`;
    // `pendant` runs once the window it opens is on screen and closes it
    // (a window left open is rejected); `apres` runs when the click returns.
    void Ouvre(QToolButton* bouton, std::function<void(QWidget*)> pendant, std::function<void()> apres) {
        // The outer timer fires inside the running machine's event loop. The zero-delay inner
        // timer is queued before click(), so it runs inside the modal dialog's own loop once the
        // dialog is shown, where activeModalWidget returns it. click() blocks until the dialog
        // closes, and only then does apres run. Calling Ouvre again from apres chains a second
        // dialog.
        QTimer::singleShot(30, f.get(), [bouton, pendant, apres] {
            QTimer::singleShot(0, bouton, [pendant] {
                QWidget* w = QApplication::activeModalWidget();
                pendant(w);
                // If pendant left the dialog open, for example after an early ASSERT return,
                // reject closes it so click() returns and the chain goes on.
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
            });
            bouton->click();
            apres();
        });
    }
    // Runs the machine until the window closes (ended after 10 s at most).
    void Tourne() {
        QEventLoop boucle;
        // The loop ends on Fermee. After 10 s the timer records a failure and closes the window
        // instead of waiting forever.
        QObject::connect(f.get(), &TMainForm::Fermee, &boucle, &QEventLoop::quit);
        QTimer::singleShot(10000, f.get(), [this] {
            ADD_FAILURE() << "the window was not closed";
            f->close();
        });
        boucle.exec();
    }
    static void Frappe(QWidget* w, int cle, const QString& texte) {
        // sendEvent delivers synchronously, so the widget's text can be checked right after Frappe
        // returns.
        QKeyEvent appui(QEvent::KeyPress, cle, Qt::NoModifier, texte);
        QApplication::sendEvent(w, &appui);
        QKeyEvent relache(QEvent::KeyRelease, cle, Qt::NoModifier, texte);
        QApplication::sendEvent(w, &relache);
    }
    // The window's picture, for docs/ when ZORV_CAPTURES names a folder.
    static void Capture(QWidget* w, const char* nom) {
        const QString dossierCaptures = qEnvironmentVariable("ZORV_CAPTURES");
        // Nothing is saved unless the variable names a folder. The file name is appended after
        // "/".
        if (!dossierCaptures.isEmpty()) w->grab().save(dossierCaptures + "/" + nom);
    }
    bool Centree(QWidget* d) const {
        // The dialog counts as centred when its frame centre is within 40 pixels of the main
        // window's frame centre on each axis: an offset of (12, -35) passes, (0, 41) fails.
        const QPoint ecart = d->frameGeometry().center() - f->frameGeometry().center();
        return std::abs(ecart.x()) <= 40 && std::abs(ecart.y()) <= 40;
    }
};

// The first dialog changes settings and presses OK. The second changes others and cancels, so the
// file read after the cancel must equal the one read after the OK.
TEST_F(FenetresReglages, EmulatorSettingsOkAppliesCancelKeepsEverything) {
    Cree();
    bool vue = false, captureOuverte = true, captureApres = false, vue2 = false, captureOuverte2 = true,
         captureApres2 = false;
    std::string iniApresOk, iniApresAnnuler;
    uint8_t departs = 0;
    auto premiere = [&](QWidget* w) {
        auto* d = qobject_cast<TFormParams*>(w);
        ASSERT_NE(d, nullptr);
        vue = true;
        // Keyboard capture is read while the dialog is open, where it must be off, and again in
        // apres, where it must be back on.
        captureOuverte = M().CaptureClav;
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Param\u00e8tres de l'\u00e9mulateur"));
        EXPECT_EQ(d->size(), QSize(408, 372));
        EXPECT_TRUE(Centree(d));
        EXPECT_EQ(d->RGCoulTexte->title(), " Couleur du texte ");
        EXPECT_EQ(d->CBEmulRam->count(), 17);
        EXPECT_EQ(d->CBEmulRam->itemText(16), "T9 - 4 k-octets");
        EXPECT_EQ(d->CBClavier->currentText(), "Mode Basic");
        // All eight boxes are checked because Switches=255. CBD[7] must lie to the left of CBD[0].
        for (QCheckBox* cb : d->CBD) EXPECT_TRUE(cb->isChecked());
        EXPECT_LT(d->CBD[7]->x(), d->CBD[0]->x());
        EXPECT_TRUE(d->BtnOK->isDefault());
        Capture(d, "parametres.png");
        // Unchecking boxes 1 to 6 leaves 0 and 7, so 255 becomes 1 + 128 = 129, the value later
        // found in the file and in NumPoste.
        for (int n = 1; n < 7; ++n) d->CBD[size_t(n)]->setChecked(false);
        // Index 3 is the model written as Machine=T9-60 and held as Machine 3.
        d->CBEmulRam->setCurrentIndex(3);
        d->BGCoulTexte->button(1)->setChecked(true);
        EXPECT_EQ(d->SEHistorique->value(), 64);
        // History 8 must appear as Historique=8 and as a Retour capacity of 8 << 20 bytes.
        d->SEHistorique->setValue(8);
        d->BtnOK->click();
    };
    auto seconde = [&](QWidget* w) {
        auto* d = qobject_cast<TFormParams*>(w);
        ASSERT_NE(d, nullptr);
        vue2 = true;
        captureOuverte2 = M().CaptureClav;
        // The second dialog must show the model chosen by the first OK.
        EXPECT_EQ(d->CBEmulRam->currentIndex(), 3);
        d->CBEmulRam->setCurrentIndex(0);
        d->CBD[5]->setChecked(true);
        d->BGCoulGraph->button(2)->setChecked(true);
        // Cancel discards RAM index 0, switch 5 and graphics colour 2, so NumPoste stays 129 and
        // IndCoulGrph stays 0.
        d->BtnCancel->click();
    };
    Ouvre(f->TBParams, premiere, [&] {
        captureApres = M().CaptureClav;
        iniApresOk = Ini();
        Ouvre(f->TBParams, seconde, [&] {
            captureApres2 = M().CaptureClav;
            iniApresAnnuler = Ini();
            // Read only after both dialogs, just before the window closes. The expected 2 covers
            // the start at power-on plus the one after the model change.
            departs = M().ZorvMem[0x9000];
            f->close();
        });
    });
    Tourne();
    EXPECT_TRUE(vue);
    EXPECT_FALSE(captureOuverte);
    EXPECT_TRUE(captureApres);
    EXPECT_EQ(M().Machine, 3);
    EXPECT_EQ(M().IndCoulTxt, 1);
    EXPECT_EQ(M().CouleurTexte, (TRGB{0x00, 0xD0, 0xFF}));
    EXPECT_NE(iniApresOk.find("\nSwitches=129\n"), std::string::npos) << iniApresOk;
    EXPECT_NE(iniApresOk.find("\nMachine=T9-60\n"), std::string::npos);
    EXPECT_EQ(departs, 2); // the reset started the program again
    EXPECT_NE(iniApresOk.find("\nHistorique=8\n"), std::string::npos);
    ASSERT_NE(f->Poste().Retour(), nullptr);
    EXPECT_EQ(f->Poste().Retour()->Capacite(), uint64_t(8) << 20);
    EXPECT_TRUE(vue2);
    EXPECT_FALSE(captureOuverte2);
    EXPECT_TRUE(captureApres2);
    EXPECT_EQ(iniApresAnnuler, iniApresOk);
    EXPECT_EQ(M().NumPoste, 129);
    EXPECT_EQ(M().IndCoulGrph, 0);
}

// Under the dialog the machine waits: the title and the status bar say
// STOP, then RUN again; the new model shows at once in both.
TEST_F(FenetresReglages, TitleAndStatusBarFollowTheDialogAndTheNewModel) {
    Cree();
    QString titreAvant, titrePendant, etatPendant, titreApres, etatApres, modeleApres;
    // Ouvre's 30 ms timer fires after the 20 ms one set below, so titreAvant is read before the
    // dialog opens.
    Ouvre(
        f->TBParams,
        [&](QWidget* w) {
            auto* d = qobject_cast<TFormParams*>(w);
            ASSERT_NE(d, nullptr);
            titrePendant = f->windowTitle();
            etatPendant = f->BarreEtat()->LabelEtat->text();
            d->CBEmulRam->setCurrentIndex(3);
            d->BtnOK->click();
        },
        [&] {
            // The window is read 30 ms after OK, which gives the machine time to resume and redraw
            // the title and status bar.
            Plus(30, [&] {
                titreApres = f->windowTitle();
                etatApres = f->BarreEtat()->LabelEtat->text();
                modeleApres = f->BarreEtat()->LabelModele->text();
                f->close();
            });
        });
    Plus(20, [&] { titreAvant = f->windowTitle(); });
    Tourne();
    EXPECT_EQ(titreAvant, "Emulateur Zorvex 2.2a - T7E - 128 k-octets - RUN");
    EXPECT_EQ(titrePendant, "Emulateur Zorvex 2.2a - T7E - 128 k-octets - STOP");
    EXPECT_EQ(etatPendant, "STOP");
    EXPECT_EQ(titreApres, "Emulateur Zorvex 2.2a - T9 - 56 k-octets - RUN");
    EXPECT_EQ(etatApres, "RUN");
    EXPECT_EQ(modeleApres, "T9 - 56 k-octets");
}

TEST_F(FenetresReglages, PrinterSettingsShowTheFontInUseAndKeepKeysForThemselves) {
    Cree();
    bool vue = false, captureOuverte = true, captureApres = false, vue2 = false, captureApres2 = false;
    int32_t pointsApresAnnuler = 0;
    std::string iniApresOk, iniApresAnnuler;
    auto premiere = [&](QWidget* w) {
        auto* d = qobject_cast<TImprForm*>(w);
        ASSERT_NE(d, nullptr);
        vue = true;
        captureOuverte = M().CaptureClav;
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Param\u00e8tres de l'imprimante"));
        EXPECT_EQ(d->size(), QSize(456, 335));
        EXPECT_TRUE(Centree(d));
        EXPECT_EQ(d->CBTaille->currentText(), "11 points"); // no job yet, the file says 8
        EXPECT_TRUE(d->RBManuel->isChecked());
        EXPECT_EQ(d->EditTemps->text(), "5");
        EXPECT_EQ(d->BtnCancel->text(), "Cancel");
        // The branch depends on the host. With no printer, the settings button is disabled and the
        // name panel points to the Impressions folder used for PDFs.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            EXPECT_FALSE(d->BtnParamsImp->isEnabled());
            EXPECT_TRUE(d->BtnParamsImp->toolTip().contains(QString::fromUtf8("Aucune imprimante")));
            EXPECT_TRUE(d->PanelNomImp->text().contains("Impressions"));
        } else {
            EXPECT_TRUE(d->BtnParamsImp->isEnabled());
            EXPECT_FALSE(d->PanelNomImp->text().isEmpty());
        }
        Capture(d, "imprimante.png");
        d->EditEntete->clear();
        // The key typed into the header field must show at once, so the dialog receives keys
        // itself while the machine's capture is off.
        Frappe(d->EditEntete, Qt::Key_Z, "z");
        EXPECT_EQ(d->EditEntete->text(), "z");
        d->RBAuto->setChecked(true);
        // An automatic end with an empty wait field must be written as Attente=1, which the second
        // dialog then shows as "1".
        d->EditTemps->clear();
        d->CBImprimePage->setChecked(true);
        d->BtnOK->click();
    };
    // After a job at 8 points, the window shows 8.
    auto seconde = [&](QWidget* w) {
        auto* d = qobject_cast<TImprForm*>(w);
        ASSERT_NE(d, nullptr);
        vue2 = true;
        EXPECT_EQ(d->CBTaille->currentText(), "8 points");
        EXPECT_TRUE(d->RBAuto->isChecked());
        EXPECT_EQ(d->EditTemps->text(), "1");
        d->RBManuel->setChecked(true);
        // These changes are cancelled, so TimeOutImpr stays 1 and ImprHexadec stays false.
        d->CBHexPrint->setChecked(true);
        d->BtnCancel->click();
    };
    Ouvre(f->TBPrSetup, premiere, [&] {
        captureApres = M().CaptureClav;
        iniApresOk = Ini();
        // Setting the font size to 8 between the dialogs makes the second dialog show "8 points"
        // while the file keeps Points=11.
        M().TaillePoliceImpr = 8;
        Ouvre(f->TBPrSetup, seconde, [&] {
            captureApres2 = M().CaptureClav;
            iniApresAnnuler = Ini();
            // Read after the cancel: the expected 8 comes from the font and not from Points=11 in
            // the file.
            pointsApresAnnuler = M().PointsImpr;
            f->close();
        });
    });
    Tourne();
    EXPECT_TRUE(vue);
    EXPECT_FALSE(captureOuverte);
    EXPECT_TRUE(captureApres);
    EXPECT_NE(iniApresOk.find("\nAttente=1\n"), std::string::npos) << iniApresOk;
    // The OK wrote the 11 points shown in the combo, replacing the file's 8.
    EXPECT_NE(iniApresOk.find("\nPoints=11\n"), std::string::npos);
    EXPECT_EQ(M().EnTeteImpr, "z");
    EXPECT_TRUE(M().ImprNoPage);
    EXPECT_TRUE(vue2);
    EXPECT_TRUE(captureApres2);
    EXPECT_EQ(iniApresAnnuler, iniApresOk);
    EXPECT_EQ(M().TimeOutImpr, 1);
    EXPECT_FALSE(M().ImprHexadec);
    EXPECT_EQ(pointsApresAnnuler, 8); // taken from the font before the window opened
}

} // namespace
