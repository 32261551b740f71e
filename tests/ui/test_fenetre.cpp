/*
 * Tests the emulator's main window offscreen through the TFenetreTest fixture. Each test calls
 * Cree to build the window over a test folder that holds the boot ROM made by RomTest. Most tests
 * then schedule actions with Plus at delays in milliseconds, and Tourne runs the event loop until
 * the window closes. Checks come afterwards, on the machine state reached through M(), on the
 * boxes recorded in `boites` and on the host object. A box raised at start-up runs its own event
 * loop, so several tests check that the run loop does not start from inside a box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "config/Demarrage.h"
#include "debugger/CPUForm.h"
#include "devices/TraductionClavier.h"
#include "ui/Icones.h"
#include "ui/BarreEtat.h"
#include "ui/MainForm.h"
#include "FenetreTest.h"

namespace {

// Runs the event loop until the window says it is closed (at most 10 s).
bool AttendsFermeture(TMainForm& f) {
    // A window that is already hidden counts as closed, so no loop is run.
    if (!f.isVisible()) return true;
    QEventLoop boucle;
    QObject::connect(&f, &TMainForm::Fermee, &boucle, &QEventLoop::quit);
    // The single-shot guard ends the loop after 10000 ms, so a window that never closes fails the
    // test instead of hanging it.
    QTimer garde;
    garde.setSingleShot(true);
    QObject::connect(&garde, &QTimer::timeout, &boucle, &QEventLoop::quit);
    garde.start(10000);
    boucle.exec();
    // The result comes from visibility, not from which signal quit the loop, so a timeout with the
    // window still shown returns false.
    return !f.isVisible();
}

// Translates a plain 'a' message with an empty second argument; an empty Entrees list means no
// rule matched, and the keyboard test then skips.
bool TraductionPresente() {
    TMessageClavier a;
    a.Code = u'a';
    return !TraduitMessageClavier(a, {}).Entrees.empty();
}

// Press and release carry the same key, text and modifiers and go straight to `w` through
// sendEvent, so the widget handles them before this returns, without the event queue.
void Frappe(QWidget* w, int cle, const QString& texte, Qt::KeyboardModifiers mod = Qt::NoModifier) {
    QKeyEvent appui(QEvent::KeyPress, cle, mod, texte);
    QApplication::sendEvent(w, &appui);
    QKeyEvent relache(QEvent::KeyRelease, cle, mod, texte);
    QApplication::sendEvent(w, &relache);
}

// The test boot ROM: counts its starts at 0x9000, sets interrupts (EI or DI)
// and loops at 0x0008; the interrupt handler at 0x002C marks 0x9001 and halts.
std::vector<uint8_t> RomTest(bool ei) {
    // The image is 64 zero bytes, with the start code at offset 0 and the handler copied at 0x2C.
    std::vector<uint8_t> rom(0x40, 0);
    // The eighth byte is the only one that varies, and `ei` picks it; the rest of the table is
    // fixed.
    const uint8_t code[] = {0x21, 0x00, 0x90, 0x34, 0x31, 0x00, 0x80, uint8_t(ei ? 0xFB : 0xF3),
                            0x00, 0xC3, 0x08, 0x00};
    std::copy(std::begin(code), std::end(code), rom.begin());
    const uint8_t handler[] = {0x3E, 0x55, 0x32, 0x01, 0x90, 0x76};
    std::copy(std::begin(handler), std::end(handler), rom.begin() + 0x2C);
    return rom;
}

// The default boot ROM has interrupts disabled; a test that needs them enabled writes
// RomTest(true) over the boot ROM file before Cree.
struct Fenetre : TFenetreTest {
    Fenetre() : TFenetreTest("ui", RomTest(false)) {}
    void Cree() {
        TOptionsFenetre options = Options();
        options.ImpressionPdf = true;
        TFenetreTest::Cree(options);
    }
    // Renders the CPU button's icon at 24x24, so tests can compare it pixel for pixel with toolbar
    // pictures: Image(10) while running, Image(12) after a halt.
    QImage ImageCPU() const { return f->TBCPU->icon().pixmap(24, 24).toImage(); }
    // Renders a toolbar picture at the same 24x24 size as ImageCPU, so equality means identical
    // pixels.
    static QImage Image(int i) { return ImagesBarreOutils()[i].pixmap(24, 24).toImage(); }
    // Runs the machine until the window closes.
    void Tourne() { ASSERT_TRUE(AttendsFermeture(*f)); }
};

TEST_F(Fenetre, SpeedButtonSwitchesTheModeAndKeepsTheSetting) {
    Cree();
    ASSERT_NE(f->TBVitesse, nullptr);
    EXPECT_FALSE(f->TBVitesse->isChecked());
    EXPECT_FALSE(f->Hote().VitesseReelle());
    EXPECT_TRUE(f->BarreEtat()->LabelVitesse->text().startsWith(QStringLiteral("Vitesse maximale")));
    EXPECT_EQ(f->TBVitesse->shortcut(), QKeySequence(Qt::ALT | Qt::Key_R));
    EXPECT_TRUE(f->TBVitesse->toolTip().contains(QStringLiteral("Alt+R")));
    f->TBVitesse->click();
    EXPECT_TRUE(f->Hote().VitesseReelle());
    EXPECT_EQ(f->Hote().HorlogeKHz(), 3000u);
    EXPECT_TRUE(f->BarreEtat()->LabelVitesse->text().startsWith(QString::fromUtf8("Vitesse r\u00e9elle")));
    // The setting is checked in the file itself, read whole into one string; the search needs the
    // section header and the key to be adjacent, with '\n' line endings.
    std::ifstream ini(f->Parametres().ProgDir + "EmulZorv.ini");
    const std::string texte((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(texte.find("[Vitesse]\nReelle=1\n"), std::string::npos);
    // A second click turns real speed off again, so the button toggles and does not only switch it
    // on.
    f->TBVitesse->click();
    EXPECT_FALSE(f->Hote().VitesseReelle());
}

TEST_F(Fenetre, WindowToolbarAndBoxes) {
    Cree();
    EXPECT_TRUE(f->windowTitle().startsWith(QString("Emulateur Zorvex 2.2a - T7E - 128 k-octets - "))) << f->windowTitle().toStdString();
    EXPECT_EQ(f->size(), QSize(1060, 650));
    EXPECT_EQ(f->PaintBox1->geometry(), QRect(16, 56, 1024, 576));
    const QStringList attendus{"Disques", "Maj / Min", "RAZ", "INT", QString::fromUtf8("Param\u00e8tres"),
                               "Prop. Imp.", "Imprime", "CPU", "Info", "Quitter", "Vitesse"};
    QStringList vus;
    // Only visible buttons with text are kept, in the toolbar's child order, so buttons without
    // text and hidden ones drop out.
    for (QToolButton* b : f->findChild<QToolBar*>()->findChildren<QToolButton*>())
        if (!b->text().isEmpty() && b->isVisibleTo(f.get())) vus << b->text();
    const QStringList avecMenu = attendus + QStringList{"Menu"}; // the window's own commands, right of the documented buttons
    EXPECT_EQ(vus, avecMenu);
    // Starting at -1 lets a first button at x = 0 pass; each button after it must lie strictly
    // right of the one before.
    int xPrec = -1;
    for (QToolButton* b : {f->TBDsq, f->TBKbd, f->TBRaz, f->TBInt, f->TBParams, f->TBPrSetup, f->TBPrint, f->TBCPU,
                           f->TBInfo, f->TBExit}) {
        EXPECT_EQ(b->size(), QSize(62, 36));
        EXPECT_GT(b->x(), xPrec);
        xPrec = b->x();
    }
    for (QToolButton* b : {f->TBDsq, f->TBParams, f->TBPrSetup}) EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(f->TBPrint->isEnabled()); // Attente=-1: jobs are ended by hand
    EXPECT_TRUE(boites.empty());
    // The Info box goes into `boites` and does not block, so the CPU click below runs at once; the
    // box is checked afterwards.
    f->TBInfo->click();
    ASSERT_NE(f->CPUForm(), nullptr);
    EXPECT_FALSE(f->CPUForm()->isVisible()); // created hidden
    f->TBCPU->click();
    EXPECT_TRUE(f->CPUForm()->isVisible());
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0].first, TTypeBoite::Information);
    EXPECT_EQ(boites[0].second, "Emulateur Zorvex\nVersion 2.2a");
    // The three run-state pictures differ from each other.
    EXPECT_NE(Image(10), Image(11));
    EXPECT_NE(Image(11), Image(12));
    EXPECT_NE(Image(10), Image(12));
    f->close();
}

TEST_F(Fenetre, QuitterEndsTheRunLoop) {
    Cree();
    bool tournait = false;
    // At 30 ms the run loop must be active, with the CPU running and showing the running picture;
    // Quitter is then clicked from inside the run.
    Plus(30, [&] {
        tournait = M().BoucleActive && M().EtatCPU == CPURun && ImageCPU() == Image(10);
        f->TBExit->click();
    });
    Tourne();
    EXPECT_TRUE(tournait);
    EXPECT_TRUE(M().FinEmul);
    EXPECT_FALSE(M().BoucleActive);
    // The ROM adds one at 0x9000 on each start, so 1 shows that it started exactly once before the
    // quit.
    EXPECT_EQ(M().ZorvMem[0x9000], 1);
    EXPECT_GT(M().NbInstructions, 100u);
    EXPECT_TRUE(boites.empty());
}

TEST_F(Fenetre, AltF4EndsTheRunLoop) {
    Cree();
    // Alt+F4 goes to the screen widget, not to the window, so the shortcut must work from the
    // widget that has the keys.
    Plus(30, [&] { Frappe(f->PaintBox1, Qt::Key_F4, QString(), Qt::AltModifier); });
    Tourne();
    EXPECT_TRUE(M().FinEmul);
    EXPECT_FALSE(M().BoucleActive);
}

TEST_F(Fenetre, MissingBootRomClosesTheWindow) {
    // With the boot ROM gone, the error box is raised during Cree; Tourne then only waits for the
    // window to close by itself, and zero instructions shows that the machine never ran.
    std::filesystem::remove(dossier / "QBM71K.bin");
    Cree();
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0].first, TTypeBoite::Erreur);
    EXPECT_EQ(boites[0].second, "Le fichier " + (dossier / "QBM71K.bin").string() + " est absent");
    Tourne();
    EXPECT_EQ(M().NbInstructions, 0u);
}

// Each box runs its own event loop, where the first loader's close request
// arrives: it waits until the last box is closed, so every box shows, in
// the loaders' order, over the window still open.
TEST_F(Fenetre, EveryMissingImageIsReportedInOrderBeforeTheWindowCloses) {
    std::filesystem::remove(dossier / "G-CAR-T9.bin");
    std::filesystem::remove(dossier / "QBM71K.bin");
    std::filesystem::remove(dossier / "T318-C.bin");
    // Holds one entry per box: whether the main window was still visible after 30 ms of events run
    // inside that box.
    std::vector<bool> ouverte;
    PendantBoite = [&] {
        QEventLoop boucle;
        // The nested loop lets the pending close request be handled while the box is open; the
        // test expects the window to stay visible through every box.
        QTimer::singleShot(30, &boucle, &QEventLoop::quit);
        boucle.exec();
        ouverte.push_back(f->isVisible());
    };
    Cree();
    ASSERT_EQ(boites.size(), 3u);
    EXPECT_EQ(boites[0].second, "Le fichier " + (dossier / "G-CAR-T9.bin").string() + " est absent");
    EXPECT_EQ(boites[1].second, "Le fichier " + (dossier / "QBM71K.bin").string() + " est absent");
    EXPECT_EQ(boites[2].second, "Le fichier " + (dossier / "T318-C.bin").string() + " est absent");
    EXPECT_EQ(ouverte, (std::vector<bool>{true, true, true}));
    Tourne();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(M().NbInstructions, 0u);
}

TEST_F(Fenetre, OversizedBootRomClosesTheWindow) {
    // A boot ROM of 4097 bytes is expected to be refused as too large, before any instruction
    // runs.
    Ecrit("QBM71K.bin", std::vector<uint8_t>(4097, 0));
    Cree();
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0].second, "Le fichier " + (dossier / "QBM71K.bin").string() + " est trop volumineux");
    Tourne();
    EXPECT_EQ(M().NbInstructions, 0u);
}

TEST_F(Fenetre, RazWhileRunningRestartsAtZeroAndReleasesMajMin) {
    Cree();
    uint8_t avant = 0;
    // At 30 ms Maj/Min is pressed, the counter is read (1 after the first start) and RAZ is
    // clicked; at 80 ms the window closes, and a counter of 2 proves that RAM survived the reset
    // while the ROM ran again.
    Plus(30, [&] {
        f->TBKbd->click();
        EXPECT_TRUE(M().TBKbdDown);
        avant = M().ZorvMem[0x9000];
        f->TBRaz->click();
    });
    Plus(80, [&] { f->close(); });
    Tourne();
    EXPECT_EQ(avant, 1);
    EXPECT_EQ(M().ZorvMem[0x9000], 2); // RAM kept, program started again
    EXPECT_FALSE(f->TBKbd->isChecked());
    EXPECT_FALSE(M().TBKbdDown);
}

TEST_F(Fenetre, IntWithInterruptsDisabledWaits) {
    Cree();
    Plus(30, [&] { f->TBInt->click(); });
    Plus(80, [&] { f->close(); });
    Tourne();
    // With interrupts disabled the request stays pending, the handler never writes 0x9001, and PC
    // stays inside the loop at 0x0008..0x000B.
    EXPECT_TRUE(M().DemandeInt);
    EXPECT_EQ(M().ZorvMem[0x9001], 0);
    EXPECT_GE(M().RegPC, 0x0008);
    EXPECT_LE(M().RegPC, 0x000B);
}

TEST_F(Fenetre, IntTakenThenHaltThenRazRestarts) {
    Ecrit("QBM71K.bin", RomTest(true));
    Cree();
    Plus(30, [&] { f->TBInt->click(); });
    bool arrete = false;
    // By 80 ms the handler has stored 0x55 and halted with the run loop stopped; the marker is
    // cleared and INT clicked again, so the check at 120 ms shows the CPU still halted with no
    // restart (counter still 1).
    Plus(80, [&] {
        arrete = M().EtatCPU == CPUHalt && !M().BoucleActive && ImageCPU() == Image(12) && M().ZorvMem[0x9001] == 0x55;
        M().ZorvMem[0x9001] = 0;
        f->TBInt->click(); // nothing restarts a halted processor but a reset
    });
    bool toujoursArrete = false;
    Plus(120, [&] {
        toujoursArrete = M().EtatCPU == CPUHalt && M().ZorvMem[0x9000] == 1;
        // RAZ from the halt must restart the ROM: the final checks expect a counter of 2, no
        // pending interrupt and the CPU running.
        f->TBRaz->click();
    });
    Plus(170, [&] { f->close(); });
    Tourne();
    EXPECT_TRUE(arrete);
    EXPECT_TRUE(toujoursArrete);
    EXPECT_EQ(M().ZorvMem[0x9000], 2);
    EXPECT_FALSE(M().DemandeInt); // cleared by the reset
    EXPECT_EQ(M().EtatCPU, CPURun);
}

TEST_F(Fenetre, VideoRamWritesShowOnTheScreenInTheTextColour) {
    std::vector<uint8_t> gencar(2048, 0);
    // Each character takes 16 bytes of the 2048-byte table; rows 0..11 of character 0x41 are set
    // to 0xFF, so every dot of those rows is lit.
    for (int ligne = 0; ligne < 12; ++ligne) gencar[0x41 * 16 + ligne] = 0xFF;
    Ecrit("G-CAR-T9.bin", gencar);
    // Texte=1 in [Affichage] is the setting under which the test expects the amber dots checked
    // below.
    std::ofstream(dossier / "EmulZorv.ini") << "[Affichage]\nTexte=1\n";
    Cree();
    QImage vu;
    Plus(30, [&] {
        // Writes 0x41 into video memory and grabs the screen widget in the same callback, before
        // the window closes.
        M().WriteMem(0x1000, 0, 0x41); // row 0, column 0
        vu = f->PaintBox1->grab().toImage();
        f->close();
    });
    Tourne();
    ASSERT_FALSE(vu.isNull());
    // The first cell starts at x = 32 and the next one 12 pixels further on; x = 37 falls inside
    // the glyph, while x = 32 stays dark even though its row byte is 0xFF.
    EXPECT_EQ(vu.pixelColor(32 + 5, 3), QColor(0xFF, 0xD0, 0x00)); // amber dot
    EXPECT_EQ(vu.pixelColor(32 + 0, 3), QColor(0, 0, 0));          // cell column 0 stays dark
    EXPECT_EQ(vu.pixelColor(32 + 12 + 5, 3), QColor(0, 0, 0));     // next cell: a space
}

// The clock ports start from the host's local time and then follow the
// machine's own time, not the host's: a stopped machine's clock stands
// still, and the machine's time moved on moves it as far.
TEST_F(Fenetre, LocalTimeStartsFromTheSystemClockAndFollowsTheMachine) {
    Cree();
    SansMachine(); // the machine stands still
    // Folds hour, minute and second into seconds since midnight, for example 01:02:03 gives
    // (1*60+2)*60+3 = 3723.
    auto secondes = [](const THeureLocale& h) { return (h.Heure * 60 + h.Minute) * 60 + h.Seconde; };
    const THeureLocale h = f->Hote().HeureLocale();
    const QDateTime systeme = QDateTime::currentDateTime();
    const int ecart = std::abs(secondes(h) - systeme.time().msecsSinceStartOfDay() / 1000);
    // Two seconds either way are allowed, and ecart >= 86398 accepts a reading that wrapped around
    // midnight between the two calls.
    EXPECT_TRUE(ecart <= 2 || ecart >= 86398) << ecart;
    EXPECT_EQ(h.Jour, systeme.date().day());
    // QDate::dayOfWeek gives 1..7 with Sunday as 7, so % 7 makes Sunday 0 and leaves
    // Monday..Saturday as 1..6.
    EXPECT_EQ(h.JourSemaine, systeme.date().dayOfWeek() % 7);
    QThread::msleep(1100);
    EXPECT_EQ(f->Hote().HeureLocale(), h); // the host's second went by, not the machine's
    // Adding 90'000'000 must move the clock by exactly 90 s according to the check below.
    f->Hote().TempsMachine().Ajoute(90'000'000);
    const THeureLocale plus = f->Hote().HeureLocale();
    // Adding 86400 before % 86400 keeps the difference non-negative across midnight, for example
    // from 86380 to 70 gives (70-86380+86400) % 86400 = 90.
    EXPECT_EQ((secondes(plus) - secondes(h) + 86400) % 86400, 90);
    f->close();
}

TEST_F(Fenetre, KeysReachTheQueueOnceAndUnmatchedOnesTheirWidget) {
    if (!TraductionPresente()) GTEST_SKIP() << "key rules not built";
    Cree();
    // A field of the main window (another window of the program keeps its
    // keys: the debugger's command line).
    auto* champ = new QLineEdit(f.get());
    champ->show();
    std::vector<uint16_t> apresA, apresAccent;
    QString texteChamp, texteModal;
    int fileApresModal = -1;
    Plus(30, [&] {
        Frappe(f->PaintBox1, Qt::Key_A, "a");
        // Copies the first NbCarClav entries of the key queue; VideClavier then empties the queue
        // for the next step.
        apresA.assign(M().BufClav.begin(), M().BufClav.begin() + M().NbCarClav);
        M().VideClavier();
        // In mode 0, dead circumflex, Shift and e are expected to leave exactly one queue entry.
        M().ModeClavier = 0;
        Frappe(f->PaintBox1, Qt::Key_Dead_Circumflex, QString());
        Frappe(f->PaintBox1, Qt::Key_Shift, QString(), Qt::ShiftModifier);
        Frappe(f->PaintBox1, Qt::Key_E, "e");
        apresAccent.assign(M().BufClav.begin(), M().BufClav.begin() + M().NbCarClav);
        M().VideClavier();
        M().ModeClavier = 2; // ê has no rule in this mode
        // In the field, 'a' has a rule and goes to the queue (NbCarClav 1 later), while ê and the
        // dead diaeresis with u reach the field as ê and ü.
        Frappe(champ, Qt::Key_A, "a");
        Frappe(champ, Qt::Key_Ecircumflex, QString::fromUtf8("\u00ea"));
        Frappe(champ, Qt::Key_Dead_Diaeresis, QString());
        Frappe(champ, Qt::Key_U, "u");
        texteChamp = champ->text();
        // A modal box keeps its keys.
        QDialog boite;
        auto* saisie = new QLineEdit(&boite);
        boite.setModal(true);
        boite.show();
        Frappe(saisie, Qt::Key_Z, "z");
        texteModal = saisie->text();
        // Still 1 after the modal box: the 'z' typed there stayed in the box and did not enter the
        // queue.
        fileApresModal = M().NbCarClav;
        boite.hide();
        f->close();
    });
    Tourne();
    EXPECT_EQ(apresA, std::vector<uint16_t>{0x0361});
    EXPECT_EQ(apresAccent, std::vector<uint16_t>{0x0215});
    EXPECT_EQ(texteChamp, QString::fromUtf8("\u00ea\u00fc")); // composed before reaching the field
    EXPECT_EQ(M().NbCarClav, 1); // the 'a' typed into the field
    EXPECT_EQ(texteModal, "z");
    EXPECT_EQ(fileApresModal, 1);
    // Capture ends with the run loop: keys then reach their widgets.
    Frappe(champ, Qt::Key_B, "b");
    EXPECT_EQ(champ->text(), QString::fromUtf8("\u00ea\u00fcb"));
}

} // namespace

namespace {

TEST_F(Fenetre, ImagesOfTheSettingsAreMountedBeforeTheMachineRuns) {
    // Drive 2 gets 788480 bytes of 0xE5 and D9 gets 409600 zeros; only drive 2 is expected mounted
    // (state 1), and a single error box reports the size the other image must have.
    Ecrit("d2.img", std::vector<uint8_t>(788480, 0xE5));
    Ecrit("d9.img", std::vector<uint8_t>(409600, 0));
    std::ofstream(dossier / "EmulZorv.ini") << "[Images]\nD2=" << (dossier / "d2.img").string()
                                            << "\nD9=" << (dossier / "d9.img").string() << "\n";
    Cree();
    int etat1 = -1, etat2 = -1, etat3 = -1;
    Plus(50, [&] {
        etat1 = f->Lecteurs().EtatDuDisque(1);
        etat2 = f->Lecteurs().EtatDuDisque(2);
        etat3 = f->Lecteurs().EtatDuDisque(3);
        f->close();
    });
    Tourne();
    EXPECT_EQ(etat2, 1);
    EXPECT_EQ(etat1, 0);
    EXPECT_EQ(etat3, 0); // wrong size for a 1.2 Mo drive
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0].first, TTypeBoite::Erreur);
    EXPECT_NE(boites[0].second.find("doit \u00eatre"), std::string::npos) << boites[0].second;
    // The machine must use the window's own drive set, not a copy.
    EXPECT_EQ(M().Lecteurs, &f->Lecteurs());
}

} // namespace

namespace {

// A box shown at start-up runs its own event loop: the run loop must not start
// from there, and the window is already on screen.
TEST_F(Fenetre, StartUpBoxesComeOverTheShownWindowBeforeTheRunLoop) {
    // A 1000-byte image for D2 makes Cree raise a box while the window is starting.
    Ecrit("d2.img", std::vector<uint8_t>(1000, 0));
    std::ofstream(dossier / "EmulZorv.ini") << "[Images]\nD2=" << (dossier / "d2.img").string() << "\n";
    bool visible = false, boucleSousBoite = true;
    PendantBoite = [&] {
        // f may still be null while Cree is running, so it is tested before isVisible.
        visible = f && f->isVisible();
        // Events run for up to 50 ms inside the box; if the run loop started from there,
        // BoucleActive would read true.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        boucleSousBoite = M().BoucleActive;
    };
    Cree();
    // Cleared so that boxes raised later do not run this callback.
    PendantBoite = nullptr;
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(boucleSousBoite);
    bool tourne = false;
    Plus(30, [&] {
        tourne = M().BoucleActive && M().NbInstructions > 0;
        f->close();
    });
    Tourne();
    EXPECT_TRUE(tourne);
}

// A run message that arrives while any box is open waits for the box.
TEST_F(Fenetre, RunMessageWaitsForAnOpenBox) {
    Cree();
    bool boucleSousBoite = true, relancee = false;
    uint64_t pendant = 0, apres = 0;
    // The CPU is stopped at 30 ms; at 60 ms a box opens and a run message is posted and handled
    // inside it, so the loop must stay off until the box closes and run again by 120 ms.
    Plus(30, [&] { M().ChangeEtatCPU(CPUStop); });
    Plus(60, [&] {
        PendantBoite = [&] {
            f->Hote().PosteMessage(MsgLanceEmulation);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            boucleSousBoite = M().BoucleActive;
            pendant = M().NbInstructions;
        };
        f->Hote().MessageInfo("une boîte");
        PendantBoite = nullptr;
    });
    Plus(120, [&] {
        relancee = M().BoucleActive && M().EtatCPU == CPURun;
        apres = M().NbInstructions;
        f->close();
    });
    Tourne();
    EXPECT_FALSE(boucleSousBoite);
    EXPECT_TRUE(relancee);
    // More instructions at 120 ms than inside the box shows that the run resumed only after the
    // box closed.
    EXPECT_GT(apres, pendant);
}

} // namespace
