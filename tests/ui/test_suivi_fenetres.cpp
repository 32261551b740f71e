// The execution tools in the windows, offscreen: the CPU window's "Suivi"
// menu (trace through the console, history, profile, coverage), the bytes a
// step changed in red, who wrote a byte in a hint, the coverage colours of
// the memory and code windows, resizable windows opened cascaded and kept
// in the settings file, the main window's place. ZORV_CAPTURE_SUIVI=dossier
// saves pictures of the new windows there.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "Attente.h"
#include "config/DispositionFenetres.h"
#include "config/Parametres.h"
#include "config/ParametresFenetre.h"
#include "debugger/CPUForm.h"
#include "debugger/DasmForm.h"
#include "debugger/EditAdresseQt.h"
#include "debugger/HexDataForm.h"
#include "debugger/HexEditQt.h"
#include "debugger/HistoriqueForm.h"
#include "debugger/PtArrForm.h"
#include "debugger/ProfilForm.h"
#include "debugger/SuiviQt.h"
#include "debugger/VuesSuivi.h"
#include "ui/MainForm.h"
#include "FenetreTest.h"

namespace {

// Returns the folder named by ZORV_CAPTURE_SUIVI, or an empty string when the variable is unset;
// the tests save pictures only when it is not empty.
std::string Capture() { return qgetenv("ZORV_CAPTURE_SUIVI").toStdString(); }

// Each test gets a fresh main window from TFenetreTest, with the "suivi" folder and the test
// program. cpu always points at the CPU window of the current f, so any test that resets f must
// call Demarre again before using cpu.
struct FenetresSuivi : TFenetreTest {
    TCPUForm* cpu = nullptr;
    FenetresSuivi() : TFenetreTest("suivi", RomsTest::Programme()) {}
    void SetUp() override {
        TFenetreTest::SetUp();
        // Naming 0010 SOUS is what lets the profile's routine view put the INR and RET under SOUS
        // and the rest under "(sans symbole)", and the history show "SOUS+1" for 0011.
        EcritTexte("QBM71K.sym", "SOUS 0010\n");
        Demarre();
    }
    // A new main window brings a new CPU window, so cpu is read again after every Cree.
    void Demarre() {
        Cree();
        cpu = f->CPUForm();
    }
    // Both conditions must hold: the run loop has stopped, and the CPU window's state panel reads
    // STOP.
    bool Arrete() { return !f->Machine().BoucleActive && cpu->PanelEtat->text() == "STOP"; }
    // Opened from inside the run loop, then paused.
    bool OuvreEtArrete() {
        // The timer fires 30 ms later from the event loop. The CPU window is therefore opened and
        // paused while the machine runs, and Attends then waits until both signs of the pause are
        // seen.
        QTimer::singleShot(30, f.get(), [this] {
            f->TBCPU->click();
            cpu->SBPause->click();
        });
        return Attends([&] { return Arrete(); });
    }
    // Runs a little while, then pauses.
    bool Court() {
        // The count is taken before the run. For example, from 5000 instructions the wait ends
        // only at 5101 or more with the machine paused, so a pause that comes too early fails the
        // test.
        const uint64_t avant = f->Machine().NbInstructions;
        cpu->SBRun->click();
        QTimer::singleShot(40, f.get(), [this] { cpu->SBPause->click(); });
        return Attends([&] { return f->Machine().NbInstructions > avant + 100 && Arrete(); });
    }
    QString Sortie() const { return cpu->MemoConsole->toPlainText(); }
    std::string CheminIni() const { return (dossier / "EmulZorv.ini").string(); }
    // The windows have no meta-object of their own: findChildren would take any widget.
    template <class T> std::vector<T*> Enfants() const {
        std::vector<T*> v;
        for (QObject* o : cpu->children())
            if (auto* w = dynamic_cast<T*>(o)) v.push_back(w);
        return v;
    }
    // The windows that exist before the click are compared with those after it, and the first one
    // not seen before is returned. It is nullptr if the click created no T during the click
    // itself.
    template <class T> T* Nouvelle(QPushButton* bouton) {
        const auto avant = Enfants<T>();
        bouton->click();
        for (T* w : Enfants<T>())
            if (std::find(avant.begin(), avant.end(), w) == avant.end()) return w;
        return nullptr;
    }
    // The screen's available area, which is the part left for windows, is turned into a TRect of
    // X, Y, L (width) and H (height).
    static TRect Zone(const QWidget* w) {
        const QRect z = w->screen()->availableGeometry();
        return {z.x(), z.y(), z.width(), z.height()};
    }
    // The widget is inside only if all four edges are within the area. A widget whose edge touches
    // the border of the area still counts as inside.
    static bool DansEcran(const QWidget* w) {
        const TRect z = Zone(w);
        return w->x() >= z.X && w->y() >= z.Y && w->x() + w->width() <= z.X + z.L && w->y() + w->height() <= z.Y + z.H;
    }
};

TEST_F(FenetresSuivi, TheMenuOpensTheHistoryAndTheProfileWhichShowTheCodeOnADoubleClick) {
    ASSERT_TRUE(OuvreEtArrete());
    ASSERT_TRUE(cpu->BtnSuivi->isEnabled());
    EXPECT_EQ(cpu->BtnSuivi->geometry(), QRect(368 + 140, 440, 136, 24));
    QStringList textes;
    for (QAction* a : cpu->MenuSuivi->actions()) textes << a->text();
    // Exactly four entries, in this order. The first ends with a Unicode ellipsis, not three dots.
    EXPECT_EQ(textes, (QStringList{QString::fromUtf8("Trace\u2026"), "Historique", "Profil", "Couverture"}));
    ASSERT_TRUE(Court()); // the history follows while the window shows

    cpu->ActHistorique->trigger();
    THistoriqueForm* h = cpu->HistoriqueForm;
    ASSERT_TRUE(h->isVisible());
    EXPECT_EQ(h->windowTitle(), QString::fromUtf8("Historique d'ex\u00e9cution"));
    // After Court the history has more than 10 rows but never more than THistoriqueForm::NbLignes.
    const int n = h->LVHistorique->topLevelItemCount();
    ASSERT_GT(n, 10);
    EXPECT_LE(n, int(THistoriqueForm::NbLignes));
    QTreeWidgetItem* dernier = h->LVHistorique->topLevelItem(n - 1);
    // The bottom row is the latest instruction. Its first column is the machine's instruction
    // count, formatted with NombreFr.
    EXPECT_EQ(dernier->text(0).toStdString(), NombreFr(int64_t(f->Machine().NbInstructions)));
    EXPECT_TRUE(dernier->text(2).startsWith("A=")) << dernier->text(2).toStdString();
    // A step adds its row at the bottom.
    cpu->SBStep->click();
    // The step completes through the event loop, so the test waits until the bottom row shows the
    // new count.
    ASSERT_TRUE(Attends([&] { return h->LVHistorique->topLevelItem(h->LVHistorique->topLevelItemCount() - 1)->text(0).toStdString() ==
                                     NombreFr(int64_t(f->Machine().NbInstructions)); }));
    // The double click lists from the instruction's address in a code window.
    QTreeWidgetItem* ligne = h->LVHistorique->topLevelItem(h->LVHistorique->topLevelItemCount() - 1);
    // The instruction's address is kept in the row's column 0 under Qt::UserRole.
    const unsigned adresse = ligne->data(0, Qt::UserRole).toUInt();
    emit h->LVHistorique->itemDoubleClicked(ligne, 0);
    const auto codes = Enfants<TDasmForm>();
    ASSERT_EQ(codes.size(), 1u);
    // The single new code window starts at that address. Its address field shows it as four
    // uppercase hex digits, for example 5 as "0005".
    EXPECT_EQ(codes[0]->Fenetre().Lignes().front().Adresse, adresse);
    EXPECT_EQ(codes[0]->EditAdresse->Edit()->text().left(4), QString::asprintf("%.4X", adresse));

    cpu->ActProfil->trigger();
    TProfilForm* p = cpu->ProfilForm;
    ASSERT_TRUE(p->isVisible());
    EXPECT_TRUE(p->BtnMarche->isEnabled());
    EXPECT_FALSE(p->BtnArret->isEnabled());
    // Starting the profiler greys out its own start button.
    p->BtnMarche->click();
    EXPECT_TRUE(cpu->Debogueur().Suivi.Profileur().Actif());
    EXPECT_FALSE(p->BtnMarche->isEnabled());
    ASSERT_TRUE(Court());
    // Only the four loop addresses run, so the list settles at four rows.
    ASSERT_TRUE(Attends([&] { return p->LVProfil->topLevelItemCount() == 4; })) << "0005, 0008, 0010, 0011";
    EXPECT_EQ(p->LVProfil->headerItem()->text(4), QString::fromUtf8("\u00c9tats T"));
    EXPECT_TRUE(p->LabelResume->text().startsWith("Profil : en marche, "));
    // Sorted by T-states (the CALL, 18), then by the heading clicked.
    EXPECT_EQ(p->LVProfil->topLevelItem(0)->text(0), "0005H");
    // The first click on the address heading sorts ascending, putting 0005H first and 0011H last.
    // The second click reverses the order, so 0011H comes first, shown as SOUS+1 because it is one
    // byte past SOUS.
    emit p->LVProfil->header()->sectionClicked(0);
    EXPECT_EQ(p->LVProfil->topLevelItem(0)->text(0), "0005H");
    EXPECT_EQ(p->LVProfil->topLevelItem(3)->text(0), "0011H");
    EXPECT_EQ(p->LVProfil->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    emit p->LVProfil->header()->sectionClicked(0);
    EXPECT_EQ(p->LVProfil->topLevelItem(0)->text(0), "0011H");
    EXPECT_EQ(p->LVProfil->topLevelItem(0)->text(2), "SOUS+1");
    p->RBRoutines->click();
    EXPECT_EQ(p->LVProfil->headerItem()->text(0), "Routine");
    ASSERT_EQ(p->LVProfil->topLevelItemCount(), 2);
    // CALL 18 + JMP 10 a round below the first symbol, INR 4 + RET 10 in SOUS.
    EXPECT_EQ(p->LVProfil->topLevelItem(0)->text(0), "(sans symbole)");
    EXPECT_EQ(p->LVProfil->topLevelItem(1)->text(0), "SOUS");
    EXPECT_FALSE(p->LVProfil->topLevelItem(1)->text(3).isEmpty()) << "its calls";
    // The reset button empties the list at once.
    p->BtnRaz->click();
    EXPECT_EQ(p->LVProfil->topLevelItemCount(), 0);
    // Running, its buttons wait with the other windows'.
    const uint64_t avant = f->Machine().NbInstructions;
    cpu->SBRun->click();
    // The callback runs while the machine is running. It checks that the profile's reset and the
    // Suivi button are both disabled, then pauses.
    Plus(20, [&] {
        EXPECT_FALSE(p->BtnRaz->isEnabled());
        EXPECT_FALSE(cpu->BtnSuivi->isEnabled());
        cpu->SBPause->click();
    });
    // The wait covers three conditions: the machine made progress, it paused, and the reset button
    // came back.
    ASSERT_TRUE(Attends([&] { return f->Machine().NbInstructions > avant && Arrete() && p->BtnRaz->isEnabled(); }));
    if (!Capture().empty()) {
        p->RBAdresses->click();
        p->grab().save(QString::fromStdString(Capture() + "/profil.png"));
        h->grab().save(QString::fromStdString(Capture() + "/historique.png"));
    }
    // Closing the CPU window closes them.
    cpu->close();
    EXPECT_FALSE(h->isVisible());
    EXPECT_FALSE(p->isVisible());
}

TEST_F(FenetresSuivi, TraceStartsAndStopsThroughTheConsolesCommand) {
    ASSERT_TRUE(OuvreEtArrete());
    const std::string chemin = (dossier / "la trace.txt").string(); // a blank in the name
    int demandes = 0;
    // This replaces the file dialog. Counting the calls shows that only starting a trace asks for
    // a file.
    cpu->ChoisitFichierTrace = [&] {
        ++demandes;
        return QString::fromStdString(chemin);
    };
    cpu->ActTrace->trigger();
    EXPECT_EQ(demandes, 1);
    // The menu action types a "trace <path>" command into the console, so the output echoes the
    // command after the prompt. It then reports the whole 0000H-FFFFH range.
    EXPECT_TRUE(Sortie().contains(QString::fromStdString("debug> trace " + chemin))) << Sortie().toStdString();
    EXPECT_TRUE(Sortie().contains(QString::fromStdString("trace : dans " + chemin + ", 0000H-FFFFH")));
    ASSERT_NE(cpu->Debogueur().Suivi.Trace(), nullptr);
    // The action's text switches between starting and stopping the trace.
    EXPECT_EQ(cpu->ActTrace->text(), QString::fromUtf8("Arr\u00eater la trace"));
    ASSERT_TRUE(Court());
    cpu->ActTrace->trigger();
    EXPECT_EQ(demandes, 1) << "stopping asks for no file";
    EXPECT_EQ(cpu->Debogueur().Suivi.Trace(), nullptr);
    // Stopping prints the number of instructions written and the file they went to.
    EXPECT_TRUE(Sortie().contains(QString::fromStdString(" instructions dans " + chemin)));
    EXPECT_EQ(cpu->ActTrace->text(), QString::fromUtf8("Trace\u2026"));
    std::ifstream fichier(chemin);
    std::string premiere;
    ASSERT_TRUE(std::getline(fichier, premiere));
    // Every trace line is expected to carry a " T=" field, and the first line is checked for it.
    EXPECT_NE(premiere.find(" T="), std::string::npos) << premiere;
    // A cancelled dialog starts nothing.
    cpu->ChoisitFichierTrace = [] { return QString(); };
    cpu->ActTrace->trigger();
    EXPECT_EQ(cpu->Debogueur().Suivi.Trace(), nullptr);
}

TEST_F(FenetresSuivi, AStepsWritesAreRedAndTheHintSaysWhoWroteThem) {
    ASSERT_TRUE(OuvreEtArrete());
    // PC is set on the CALL and SP to 7000, so the CALL's two pushed bytes land inside the
    // 6FF0-6FFF range shown below.
    cpu->ExecuteConsole("reg PC=0005");
    cpu->ExecuteConsole("reg SP=7000");
    THexDataForm* a = Nouvelle<THexDataForm>(cpu->BtnAffData);
    ASSERT_TRUE(a);
    a->EdtAdr->Edit()->setText("6FF0 6FFF");
    cpu->SBStep->click(); // CALL 0010H: 08H at 6FFE, 00H at 6FFF
    ASSERT_TRUE(Attends([&] { return a->Logique().Aspect(0x6FFE).Change; }));
    // A byte counts as changed only when its value differs. 6FFF already held 00H.
    EXPECT_FALSE(a->Logique().Aspect(0x6FFF).Change) << "written, but with the byte it held";
    EXPECT_FALSE(a->Logique().Aspect(0x6FFD).Change);
    // Painted in red: byte 6FFE is the seventh of the second line.
    const QImage image = a->HexEdit->grab().toImage();
    const int w = a->HexEdit->LargeurChiffre();
    auto rouges = [&](int colonne) {
        int n = 0;
        // Each hex line starts with six digit widths, and byte k's two digits take widths 6+3k and
        // 7+3k after the 5-pixel margin. For byte 6 that is x from 5+24w to 5+26w. Rows 21 to 36
        // are the second 16-pixel line.
        for (int x = 5 + w * (6 + 3 * colonne); x < 5 + w * (8 + 3 * colonne); ++x)
            for (int y = 5 + 16; y < 5 + 32; ++y) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as red when its red channel is above 150 and its green and blue
                // channels are both under 90.
                n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        return n;
    };
    EXPECT_GT(rouges(6), 0);
    EXPECT_EQ(rouges(7), 0);
    // The hint over it: the CALL at 0005H wrote it.
    const QPoint p(5 + w * (6 + 3 * 6) + 2, 5 + 16 + 6);
    // A tooltip event is sent straight to the hex view, and QToolTip::text() reads back the hint
    // it shows.
    QHelpEvent aide(QEvent::ToolTip, p, a->HexEdit->mapToGlobal(p));
    QApplication::sendEvent(a->HexEdit, &aide);
    EXPECT_TRUE(QToolTip::text().contains(QString::fromUtf8("6FFEH banque 0 : \u00e9crit par 0005H"))) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("00H avant, 08H maintenant"))) << QToolTip::text().toStdString();
}

TEST_F(FenetresSuivi, CoverageColoursTheMemoryAndCodeWindowsWithALegend) {
    ASSERT_TRUE(OuvreEtArrete());
    THexDataForm* a = Nouvelle<THexDataForm>(cpu->BtnAffData);
    TDasmForm* c = Nouvelle<TDasmForm>(cpu->BtnAffCode);
    ASSERT_TRUE(a && c);
    // The legend is hidden until coverage is turned on.
    EXPECT_FALSE(a->LabelLegende->isVisible());
    EXPECT_FALSE(c->LabelLegende->isVisible());
    cpu->ActCouverture->trigger();
    EXPECT_TRUE(cpu->ActCouverture->isChecked());
    EXPECT_TRUE(Sortie().contains("couverture : en marche"));
    ASSERT_TRUE(Court());
    ASSERT_TRUE(Attends([&] { return a->LabelLegende->isVisible() && c->LabelLegende->isVisible(); }));
    EXPECT_TRUE(a->LabelLegende->text().contains(QString::fromUtf8("ex\u00e9cut\u00e9")));
    // The window grows by at least 22 pixels over its 408 so the legend fits below the search
    // field.
    EXPECT_GE(a->height(), 408 + 22) << "the legend below the documented layout";
    EXPECT_GE(a->LabelLegende->y(), a->EditRecherche->geometry().bottom());
    // The stack's bytes written, the loop's code run.
    a->EdtAdr->Edit()->setText("7FF0 7FFF");
    // At 7FFE, at least the written flag is set. 7FF0 was never touched and has no access flag at
    // all.
    EXPECT_EQ(a->Logique().Aspect(0x7FFE).Acces & AccesEcrit, AccesEcrit);
    EXPECT_EQ(a->Logique().Aspect(0x7FF0).Acces, 0);
    ASSERT_TRUE(Attends([&] { return c->LBCode->count() > 8; }));
    for (int i = 0; i < c->LBCode->count(); ++i) {
        const unsigned adr = c->LBCode->item(i)->data(Qt::UserRole).toUInt();
        // The loop's four addresses must have the executed colour, and every line from 0012H up
        // must have no brush. Lines below 0012H outside the loop are not checked.
        const bool boucle = adr == 0x05 || adr == 0x08 || adr == 0x10 || adr == 0x11;
        if (boucle) {
            EXPECT_EQ(c->LBCode->item(i)->background().color(), CouleurQt(CouleurExecute)) << adr;
        } else if (adr >= 0x12) {
            EXPECT_EQ(c->LBCode->item(i)->background().style(), Qt::NoBrush) << adr;
        }
    }
    if (!Capture().empty()) {
        a->grab().save(QString::fromStdString(Capture() + "/couverture.png"));
        c->grab().save(QString::fromStdString(Capture() + "/couverture-code.png"));
    }
    cpu->ActCouverture->trigger();
    EXPECT_TRUE(Sortie().contains(QString::fromUtf8("couverture : arr\u00eat\u00e9e")));
    ASSERT_TRUE(Attends([&] { return !a->LabelLegende->isVisible() && !c->LabelLegende->isVisible(); }));
    // Once coverage stops, the colours are cleared from the code lines as well as the legend.
    EXPECT_EQ(c->LBCode->item(5)->background().style(), Qt::NoBrush);
}

TEST_F(FenetresSuivi, WindowsGrowCascadeWithinTheScreenAndKeepTheirPlaces) {
    ASSERT_TRUE(OuvreEtArrete());
    THexDataForm* a = Nouvelle<THexDataForm>(cpu->BtnAffData);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size(), QSize(337, 408));
    EXPECT_TRUE(DansEcran(a));
    a->resize(420, 560);
    // Resizing from 337x408 to 420x560 is 83 wider and 152 taller. The hex view grows by exactly
    // that, from 305x206 to 388x358, and stays at 16,84.
    EXPECT_EQ(a->HexEdit->geometry(), QRect(16, 84, 305 + 83, 206 + 152));
    // 358 pixels over 16-pixel lines gives 22 whole lines; integer division drops the 0.375.
    EXPECT_EQ(a->HexEdit->Modele().NbLignesVisibles(), (206 + 152) / 16);
    EXPECT_EQ(a->BtnRechercher->geometry().right(), a->HexEdit->geometry().right());
    // The search field moves down with the window, keeping its distance from the bottom: 380+23
    // plus 152 is 555.
    EXPECT_EQ(a->EditRecherche->geometry().bottom(), 560 - 408 + 380 + 23);
    THexDataForm* b = Nouvelle<THexDataForm>(cpu->BtnAffData);
    ASSERT_TRUE(b);
    EXPECT_TRUE(DansEcran(b));
    EXPECT_NE(b->pos(), a->pos()) << "cascaded";
    const QPoint ouA = a->pos();
    a->close();
    // Closing writes the window's place and size under Donnees in the settings file.
    ASSERT_EQ(LitDisposition(CheminIni(), TGenreFenetre::Donnees), (TRect{ouA.x(), ouA.y(), 420, 560}));
    b->close();
    THexDataForm* c = Nouvelle<THexDataForm>(cpu->BtnAffData);
    ASSERT_TRUE(c);
    // b was closed after a, so its default size and place replaced a's 420x560 in the file.
    EXPECT_EQ(c->size(), QSize(337, 408)) << "where the last one was left, with its size";
    const auto garde = LitDisposition(CheminIni(), TGenreFenetre::Donnees);
    ASSERT_TRUE(garde);
    EXPECT_EQ(c->pos(), QPoint(garde->X, garde->Y));
    THexDataForm* d = Nouvelle<THexDataForm>(cpu->BtnAffData);
    // d opens while c is still open. It is expected where PlaceFenetre puts the kept rect, with an
    // argument of 1, inside d's screen area.
    const TRect attendu = PlaceFenetre(*garde, 1, Zone(d));
    EXPECT_EQ(d->pos(), QPoint(attendu.X, attendu.Y));
    // A place kept off the screen (another screen unplugged) comes back in.
    std::string erreur;
    // The kept size of 640x420 is used, but the off-screen place is brought back inside the
    // screen.
    ASSERT_TRUE(EcritDisposition(CheminIni(), TGenreFenetre::Profil, {5000, 4000, 640, 420}, erreur));
    cpu->ActProfil->trigger();
    EXPECT_TRUE(DansEcran(cpu->ProfilForm));
    EXPECT_EQ(cpu->ProfilForm->size(), QSize(640, 420));
    // The modal dialogs too: a place kept off the screen comes back in,
    // and where the user moves one is where it opens next time.
    ASSERT_TRUE(EcritDisposition(CheminIni(), TGenreFenetre::PointsArret, {5000, 4000, 100, 100}, erreur));
    QPoint ouPtArr;
    bool dansEcran = false;
    // The breakpoint dialog is modal and runs its own loop inside click(). This timer therefore
    // fires while the dialog is open: it checks the placement, moves the dialog 7 pixels left and
    // 5 up, and closes it with reject.
    QTimer::singleShot(0, cpu, [&] {
        TPtArrForm* d = cpu->PtArrForm;
        dansEcran = DansEcran(d);
        d->move(d->x() - 7, d->y() - 5);
        ouPtArr = d->pos();
        d->reject();
    });
    cpu->BtnPtArr->click();
    EXPECT_TRUE(dansEcran);
    const auto gardePtArr = LitDisposition(CheminIni(), TGenreFenetre::PointsArret);
    ASSERT_TRUE(gardePtArr);
    // Even a rejected dialog saves where it was moved.
    EXPECT_EQ(QPoint(gardePtArr->X, gardePtArr->Y), ouPtArr);
    // The windows still open keep their places when the program ends.
    cpu->ProfilForm->move(cpu->ProfilForm->x() - 10, cpu->ProfilForm->y() - 10);
    const QPoint ouProfil = cpu->ProfilForm->pos();
    // Destroying the main window while the profile is open still writes the profile's latest
    // place.
    f.reset();
    EXPECT_EQ(LitDisposition(CheminIni(), TGenreFenetre::Profil), (TRect{ouProfil.x(), ouProfil.y(), 640, 420}));
}

TEST_F(FenetresSuivi, TheMainWindowOpensWhereItWasClosed) {
    const TRect zone = Zone(f.get());
    // Keeps a 40-pixel margin on small screens. On a 600x480 area the size becomes 560x440; on
    // larger areas it stays 700x500.
    const QSize taille(std::min(700, zone.L - 40), std::min(500, zone.H - 40));
    f->resize(taille);
    f->move(zone.X + 12, zone.Y + 8);
    // The geometry is saved only when the window is neither full screen, maximised nor minimised,
    // which holds here.
    f->close();
    const TParametresFenetre p = LitParametresFenetre(CheminIni());
    ASSERT_TRUE(p.Geometrie);
    EXPECT_EQ(*p.Geometrie, (TRect{zone.X + 12, zone.Y + 8, taille.width(), taille.height()}));
    f.reset();
    Demarre();
    EXPECT_EQ(f->size(), taille);
    EXPECT_EQ(f->pos(), QPoint(zone.X + 12, zone.Y + 8));
    // A place beyond the screen is brought back within it.
    f->move(zone.X + zone.L + 300, zone.Y);
    f->close();
    f.reset();
    Demarre();
    EXPECT_TRUE(DansEcran(f.get()));
    f->Machine().FinEmul = true;
}

} // namespace
