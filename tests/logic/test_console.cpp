// The debugger console's command table on the virtual clock.
#include <gtest/gtest.h>

#include <csignal>

#include "MachineEssai.h"
#include "core/Texte.h"
#include "debugger/Assembleur.h"
#include "debugger/Console.h"
#include "debugger/Debogueur.h"

namespace {

// Fixture for console tests. `c` stays null until `Prepare` runs, and `Une` dereferences it, so
// every test calls `Prepare` first.
struct Console : TMachineEssai {
    std::unique_ptr<TConsoleDebogueur> c;
    TResultatAsm Prepare(const std::string& corps) {
        // The body gets an `ORG 2000H` line and a `DEBUT` label in front of it, so the first
        // instruction of every program sits at 2000H.
        TResultatAsm r = Assemble(" ORG 2000H\nDEBUT:\n" + corps);
        // A failed assembly is reported but does not end the test, so the load and the console
        // set-up below still run.
        EXPECT_TRUE(r.Ok()) << r.TexteErreurs();
        ChargeEnRam(*m, r);
        m->RegPC = 0x2000;
        // The console is built only after the program is loaded and PC is set, so it starts on the
        // prepared machine.
        c = std::make_unique<TConsoleDebogueur>(*poste);
        return r;
    }
    std::vector<std::string> sortie;
    // Clears `sortie`, checks `Execute`'s result against `attendu`, and returns the last output
    // line, or an empty string when nothing was written. The whole output stays in `sortie` for
    // checks that span several lines.
    std::string Une(const std::string& ligne, bool attendu = true) {
        sortie.clear();
        EXPECT_EQ(c->Execute(ligne, sortie), attendu) << ligne;
        return sortie.empty() ? std::string() : sortie.back();
    }
};

TEST_F(Console, StartsStoppedAndRunsWithStopReports) {
    // Layout: MVI at 2000H (2 bytes), CALL at 2002H (3 bytes), NOP at 2005H, HLT at 2006H, then
    // SOUS. `pas` runs one instruction, to 2002H. `passe` steps over the whole CALL, stopping at
    // 2005H with A raised from 3FH to 40H.
    Prepare(" MVI A,3FH\n CALL SOUS\n NOP\n HLT\nSOUS: INR A\n RET\n");
    EXPECT_EQ(m->EtatCPU, CPUStop);
    EXPECT_EQ(Une("etat"), "STOP");
    EXPECT_EQ(Une("pas"), "arrêt : nombre d'instructions atteint à 2002H");
    EXPECT_EQ(Une("passe"), "arrêt : arrêt temporaire à 2005H");
    EXPECT_EQ(m->RegA, 0x40);
    // The HLT stop is reported at the HLT's own address, 2006H.
    EXPECT_EQ(Une("lance"), "arrêt : HLT à 2006H");
    EXPECT_EQ(Une("etat"), "HLT");
    // After HLT, stepping is refused and `Execute` returns false. Only `raz` brings the processor
    // back, to STOP at 0000H.
    EXPECT_EQ(Une("pas", false), "pas : impossible, le processeur est arrêté par HLT (raz le relance)");
    EXPECT_EQ(Une("raz"), "raz : processeur arrêté en 0000H");
    EXPECT_EQ(Une("etat"), "STOP");
}

TEST_F(Console, BreakpointsRunToAndBudgets) {
    // INR B is at 2000H and JMP at 2001H. A breakpoint at 2001H therefore stops after one INR,
    // which leaves B at 1.
    Prepare("BOUCLE: INR B\n JMP BOUCLE\n");
    m->RegB = 0;
    EXPECT_EQ(Une("pa 2001"), "pa : point d'arrêt en 2001H");
    EXPECT_EQ(Une("pa 2001"), "pa : point d'arrêt déjà en 2001H");
    EXPECT_EQ(Une("pa 12345", false), "pa : adresse hors limites (0000H à FFFFH) : 12345");
    // The refused address 12345 left no breakpoint at the top of the table.
    EXPECT_EQ(m->TblPtArret[0xFFFF], 0);
    EXPECT_EQ(Une("lance"), "arrêt : point d'arrêt à 2001H");
    EXPECT_EQ(m->RegB, 1);
    EXPECT_EQ(Une("pa- 2001"), "pa- : point d'arrêt retiré de 2001H");
    EXPECT_EQ(Une("pa- 2001"), "pa- : pas de point d'arrêt en 2001H");
    // Starting on the JMP, ten instructions alternate JMP and INR, so an even budget ends back at
    // 2001H.
    EXPECT_EQ(Une("lance 10"), "arrêt : nombre d'instructions atteint à 2001H");
    EXPECT_EQ(m->EtatCPU, CPUStop);
    EXPECT_EQ(Une("jusqua 2000"), "arrêt : arrêt temporaire à 2000H");
    // `jusqua` stops at 2000H and its temporary breakpoint is gone afterwards.
    EXPECT_EQ(m->TblPtArret[0x2000], 0);
    // From 2000H: INR, then JMP, then INR, ending at 2001H.
    EXPECT_EQ(Une("pas 3"), "arrêt : nombre d'instructions atteint à 2001H");
}

TEST_F(Console, RegistersAndListing) {
    Prepare(" CALL 2000H\n");
    // 41H sets bit 6 (Z) and bit 0 (CY) of the 8080 flag byte, which gives Z=1 and CY=1 in the
    // 29-character tail checked below.
    m->RegPSW = 0x41;
    const std::string reg = Une("reg");
    EXPECT_NE(reg.find("PSW=41 SP="), std::string::npos);
    EXPECT_EQ(reg.substr(reg.size() - 29), "PC=2000 S=0 Z=1 AC=0 P=0 CY=1");
    // The register name is accepted in lower case and the value with an H suffix.
    EXPECT_NE(Une("reg a=3FH").find("A=3F "), std::string::npos);
    EXPECT_EQ(m->RegA, 0x3F);
    // Hex 100 is 256, which does not fit the 8-bit A, so the command is refused.
    EXPECT_EQ(Une("reg A=100", false), "reg : valeur trop grande pour A : 100");
    Une("reg SP=FFFF");
    EXPECT_EQ(m->RegSP, 0xFFFF);
    Une("pa 2000");
    // The end address is inclusive: the instruction starting at 2003H is listed. The first line
    // carries the breakpoint mark and the PC mark.
    Une("dasm 2000 2003");
    ASSERT_EQ(sortie.size(), 2u);
    EXPECT_EQ(sortie[0], "\u25A0 \u25BA           2000  CD 00 20  CALL 2000H");
    EXPECT_EQ(sortie[1], "              2003  00        NOP");
    Une("reg PC=2003");
    // With no arguments the listing starts at PC and gives 512 lines.
    Une("dasm");
    EXPECT_EQ(sortie.size(), 512u);
    // `rfind(..., 0) == 0` is a starts-with test. At 2003H there is the PC mark but no breakpoint
    // mark.
    EXPECT_EQ(sortie[0].rfind("  \u25BA           2003", 0), 0u);
}

TEST_F(Console, UnknownAndMalformedCommandsAreNamed) {
    Prepare(" NOP\n");
    // Each refusal returns false. Unknown commands are named; malformed parameters get the
    // command's syntax.
    EXPECT_EQ(Une("zut 1", false), "commande inconnue « zut » (aide donne la liste)");
    EXPECT_EQ(Une("pas x", false), "pas : paramètres incorrects (pas [N])");
    EXPECT_EQ(Une("jusqua", false), "jusqua : paramètres incorrects (jusqua ADR)");
    EXPECT_EQ(Une("reg Q=1", false), "reg : paramètres incorrects (reg [R=VALEUR])");
    EXPECT_EQ(Une("dasm 2010 2000", false), "dasm : paramètres incorrects (dasm [DEBUT [FIN]])");
    // A comment line is accepted and writes nothing.
    EXPECT_EQ(Une("  # a comment"), "");
    Une("aide");
    // Help writes one line per table entry, starting with `reg`.
    EXPECT_EQ(sortie.size(), TConsoleDebogueur::Table().size());
    EXPECT_EQ(sortie[0].rfind("reg", 0), 0u);
    // None of the commands above ran an instruction.
    EXPECT_EQ(m->NbInstructions, 0u);
}

TEST_F(Console, RefusedInputIsQuotedWholeWithControlBytesVisible) {
    Prepare(" NOP\n");
    // The explicit length of 6 keeps the embedded NUL inside the string. The NUL is quoted as
    // `\x00`.
    EXPECT_EQ(Une(std::string("zu\0t 1", 6), false), "commande inconnue « zu\\x00t » (aide donne la liste)");
    // Control bytes, including an escape sequence and DEL, are shown as `\xNN` instead of being
    // passed to the terminal.
    EXPECT_EQ(Une("z\x01\x1B[2J\x7F", false), "commande inconnue « z\\x01\\x1B[2J\\x7F » (aide donne la liste)");
    // The tokens quoted by the other commands' refusals too.
    EXPECT_EQ(Une(std::string("var 2000 oc\0tet", 15), false),
              "var : type inconnu « oc\\x00tet » (octet, car, ptr, 32, 64 ou flottant)");
    // The literal is split because a hex escape would otherwise take the `5` as one more hex
    // digit.
    EXPECT_EQ(Une("conv 1\x1F" "5", false), "conv : valeur flottante illisible : 1\\x1F5");
    // What the line has of its own beyond ASCII is kept.
    EXPECT_EQ(Une("été", false), "commande inconnue « été » (aide donne la liste)");
}

// The flag is raised as the CLI's SIGINT handler raises it: by a plain store,
// here from the virtual host's repaint, while the loop runs.
TEST_F(Console, InterruptionStopsRunsAndStepsThenTheConsoleGoesOn) {
    // Three instructions per turn, so after any multiple of three steps PC is back at the same
    // place.
    Prepare("BOUCLE: INR A\n STA 1000H\n JMP BOUCLE\n");
    // The console only reads the flag through the pointer it is given, as it would a signal
    // handler's flag.
    volatile std::sig_atomic_t demande = 0;
    c->SuitInterruption(&demande);
    int repeints = 0;
    hote.SurRepeint = [&] {
        // The third repaint raises the request while `lance` is running.
        if (++repeints == 3) demande = 1;
    };
    // The budget is far larger than the test needs, so only the interruption can end this run.
    const std::string rapport = Une("lance 5000000");
    EXPECT_EQ(rapport, Format("arrêt : interruption à %.4XH", unsigned(m->RegPC)));
    EXPECT_LE(repeints, 4); // stopped within one period of the screen timer
    // The console clears the flag once it has acted on it, so the next command is not stopped.
    EXPECT_EQ(demande, 0);
    EXPECT_EQ(Une("etat"), "STOP");
    const uint16_t pc = m->RegPC;
    hote.SurRepeint = nullptr;
    // The callback is gone and three instructions make one full turn, so PC comes back to `pc`.
    EXPECT_EQ(Une("lance 3"), Format("arrêt : nombre d'instructions atteint à %.4XH", unsigned(pc)));

    // A request already there stops the next stepping before its first step.
    const uint64_t avant = m->NbInstructions;
    demande = 1;
    EXPECT_EQ(Une("pas 1000"), Format("arrêt : interruption à %.4XH", unsigned(pc)));
    // A request already pending stops the command before a single instruction runs.
    EXPECT_EQ(m->NbInstructions, avant);
    EXPECT_EQ(demande, 0);
    EXPECT_EQ(Une("pas 3"), Format("arrêt : nombre d'instructions atteint à %.4XH", unsigned(pc)));
    demande = 1;
    EXPECT_EQ(Une("lance 5000000"), Format("arrêt : interruption à %.4XH", unsigned(pc)));
    // Only the three instructions of `pas 3` ran between `avant` and here.
    EXPECT_EQ(m->NbInstructions, avant + 3);
}

} // namespace
