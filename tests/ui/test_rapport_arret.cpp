// The stop report in the windows: the main window's status bar and the hint
// of the CPU window's state panel say why and where a run stopped, in the
// console's words.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "Attente.h"
#include "debugger/CPUForm.h"
#include "ui/BarreEtat.h"
#include "ui/MainForm.h"
#include "FenetreTest.h"

namespace {

struct RapportFenetre : TFenetreTest {
    RapportFenetre() : TFenetreTest("rapport", RomsTest::Programme()) {}
    void SetUp() override {
        TFenetreTest::SetUp();
        Cree();
    }
    QString Statut() const { return f->BarreEtat()->LabelMessage->text(); }
};

TEST_F(RapportFenetre, PauseThenBreakpointAreTold) {
    TCPUForm* cpu = f->CPUForm();
    f->TBCPU->click();
    Plus(30, [&] { f->BasculePause(); });
    ASSERT_TRUE(AttendsArret());
    const QString pause = QString::asprintf("arr\u00eat : pause \u00e0 %.4XH", unsigned(f->Machine().RegPC));
    ASSERT_TRUE(Attends([&] { return Statut() == pause; })) << Statut().toStdString();
    EXPECT_EQ(QString::fromStdString(cpu->TexteArret()), pause);
    EXPECT_EQ(cpu->PanelEtat->toolTip(), pause);
    // The panel keeps its caption.
    ASSERT_TRUE(Attends([&] { return cpu->PanelEtat->text() == "STOP" && cpu->SBRun->isEnabled(); }));

    f->Porte().AjoutePtArret(0x0010);
    cpu->SBRun->click();
    ASSERT_TRUE(Attends([&] { return Statut() == QString::fromUtf8("arrêt : point d'arrêt à 0010H"); }))
        << Statut().toStdString();
    EXPECT_TRUE(AttendsArret());
    EXPECT_EQ(f->Machine().RegPC, 0x0010);
    EXPECT_EQ(cpu->TexteArret(), "arrêt : point d'arrêt à 0010H");
    EXPECT_EQ(f->Poste().DernierArret().Cause, TCauseArret::PointArret);
}

} // namespace
