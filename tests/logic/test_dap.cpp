// The debug adapter: its wire, what it reads from requests, and sessions
// over a workstation on the virtual clock with a program and an INCLUDE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "config/Poste.h"
#include "core/Texte.h"
#include "debugger/Console.h"
#include "debugger/Debogueur.h"
#include "debugger/DecodageDap.h"
#include "debugger/PointsArret.h"
#include "debugger/SessionDap.h"
#include "debugger/TramesDap.h"

namespace {

// --- The wire -------------------------------------------------------------------------

struct TCasTrame {
    // The raw bytes given to the reader.
    std::string Octets;
    std::vector<std::string> Corps; // "!" + a word of the fault for a dropped header
};

// Rules checked below: the header name ignores case and spacing, other headers are skipped, and an
// incomplete body waits for more bytes. 16777217 (2^24 + 1) is refused as too large, a repeated
// Content-Length is refused, and a block without one is dropped, after which reading picks up at
// the next header. 2000 bytes with no header end are dropped as too long, and a length of 0 yields
// an empty body.
TEST(TramesDap, WholeBodiesComeOutAndBadHeadersAreDroppedWithTheirFault) {
    const TCasTrame cas[] = {
        {"Content-Length: 2\r\n\r\n{}", {"{}"}},
        {"content-length:2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]", {"{}", "[1]"}},
        {"Content-Type: x\r\nContent-Length: 2\r\n\r\n{}", {"{}"}},
        {"Content-Length: 5\r\n\r\n{}", {}},                          // waits for the rest
        {"Content-Length: x1\r\n\r\n{}", {"!incorrect"}},
        {"Content-Length: -1\r\n\r\n", {"!incorrect"}},
        {"Content-Length: 99999999999\r\n\r\n", {"!incorrect"}},
        {"Content-Length: 16777217\r\n\r\n", {"!grand"}},
        {"Content-Length: 1\r\nContent-Length: 1\r\n\r\nx", {"!deux"}},
        {"Host: a\r\n\r\nContent-Length: 2\r\n\r\n{}", {"!sans", "{}"}}, // resynchronised
        {"bonjour\r\n\r\n", {"!sans"}},
        {std::string(2000, 'a'), {"!long"}},
        {"Content-Length: 0\r\n\r\n", {""}},
    };
    // Each case gets a fresh reader.
    for (const TCasTrame& c : cas) {
        TLecteurTrames l;
        // Byte by byte and whole: the same bodies.
        for (int morceaux : {0, 1}) {
            std::vector<std::string> lus;
            // Drains every frame available so far. A faulty frame is recorded as `!` followed by
            // its error.
            const auto vide = [&] {
                while (auto t = l.Suivante()) lus.push_back(t->Erreur.empty() ? t->Corps : "!" + t->Erreur);
            };
            if (morceaux)
                for (char o : c.Octets) {
                    l.Ajoute(&o, 1);
                    vide();
                }
            else {
                l.Ajoute(c.Octets);
                vide();
            }
            // `TexteVisible` makes the control bytes of the input readable in the failure message.
            ASSERT_EQ(lus.size(), c.Corps.size()) << TexteVisible(c.Octets) << " en " << morceaux;
            for (size_t i = 0; i < lus.size(); ++i) {
                // An expected fault only has to appear somewhere in the error text.
                if (c.Corps[i].starts_with("!"))
                    EXPECT_NE(lus[i].find(c.Corps[i].substr(1)), std::string::npos) << lus[i];
                else
                    EXPECT_EQ(lus[i], c.Corps[i]);
            }
            // The reader is reset between passes so bytes left over from the first pass cannot
            // reach the second.
            l = TLecteurTrames();
        }
    }
    // The header counts the body's bytes: `{"a":1}` is 7 bytes.
    EXPECT_EQ(TrameDap("{\"a\":1}"), "Content-Length: 7\r\n\r\n{\"a\":1}");
}

// --- What requests carry ---------------------------------------------------------------

TEST(DecodageDap, HitConditions) {
    const struct {
        const char* Texte;
        bool Lu;
        std::vector<uint64_t> Arretent, Passent;
    } cas[] = {
        {"3", true, {3}, {1, 2, 4}},          {"=2", true, {2}, {1, 3}},
        {"> 2", true, {3, 4}, {1, 2}},        {">=2", true, {2, 9}, {1}},
        {"<3", true, {1, 2}, {3, 4}},         {"<=1", true, {1}, {2}},
        {"%3", true, {3, 6}, {1, 2, 4}},      {"%0", false, {}, {}},
        {"", false, {}, {}},                  {"x", false, {}, {}},
        {">=", false, {}, {}},                {"-1", false, {}, {}},
        {"1234567890123456789", false, {}, {}}};
    for (const auto& c : cas) {
        // A bare number means "equal to". `%N` means a multiple of N, and `%0` is refused.
        const auto lu = LitConditionCoups(c.Texte);
        ASSERT_EQ(lu.has_value(), c.Lu) << c.Texte;
        // `*lu` is only reached through the example lists, and every refused case has empty lists,
        // so an empty optional is never dereferenced.
        for (uint64_t n : c.Arretent) EXPECT_TRUE(CoupsAtteints(*lu, n)) << c.Texte << " " << n;
        for (uint64_t n : c.Passent) EXPECT_FALSE(CoupsAtteints(*lu, n)) << c.Texte << " " << n;
    }
}

// Braces mark expressions and doubled braces give a literal brace. An unclosed brace stays text,
// `{}` is one empty expression, and an empty message gives no pieces.
TEST(DecodageDap, LogMessagesSplitIntoTextAndExpressions) {
    const struct {
        const char* Message;
        std::vector<std::pair<std::string, bool>> Morceaux;
    } cas[] = {
        {"A={A} HL={HL}", {{"A=", false}, {"A", true}, {" HL=", false}, {"HL", true}}},
        {"{{litteral}}", {{"{litteral}", false}}},
        {"ouvert {A", {{"ouvert {A", false}}},
        {"{}", {{"", true}}},
        {"", {}},
        {"{[VALEUR]+1}!", {{"[VALEUR]+1", true}, {"!", false}}},
    };
    for (const auto& c : cas) {
        const auto m = DecoupeMessage(c.Message);
        ASSERT_EQ(m.size(), c.Morceaux.size()) << c.Message;
        for (size_t i = 0; i < m.size(); ++i) {
            EXPECT_EQ(m[i].Texte, c.Morceaux[i].first) << c.Message;
            EXPECT_EQ(m[i].Expression, c.Morceaux[i].second) << c.Message;
        }
    }
}

TEST(DecodageDap, MemoryReferencesValuesAndBase64) {
    // Accepted forms: a `0x` prefix, an `H` suffix, bare hex digits and surrounding spaces.
    // Refused: no digits, a non-hex letter, and nine digits, which exceed 32 bits.
    const std::pair<const char*, std::optional<uint32_t>> valeurs[] = {
        {"0x2000", 0x2000}, {"2000H", 0x2000}, {"3e", 0x3E}, {" FF ", 0xFF}, {"0x", std::nullopt},
        {"H", std::nullopt}, {"12G", std::nullopt}, {"123456789", std::nullopt}, {"", std::nullopt}};
    for (const auto& [texte, attendu] : valeurs) EXPECT_EQ(LitValeurHexa(texte), attendu) << texte;
    // Memory references must fit in 16 bits.
    EXPECT_EQ(LitReferenceMemoire("0x10000"), std::nullopt);
    EXPECT_EQ(LitReferenceMemoire(ReferenceMemoire(0xBEEF)), 0xBEEF);

    // Lengths 0 to 69 cover all three remainders modulo 3, so both padding forms and no padding
    // are checked.
    for (size_t n = 0; n < 70; ++n) {
        std::vector<uint8_t> o(n);
        for (size_t i = 0; i < n; ++i) o[i] = uint8_t(i * 37 + n);
        const std::string t = EnBase64(o);
        EXPECT_EQ(t.size() % 4, 0u);
        EXPECT_EQ(DeBase64(t), o) << t;
    }
    EXPECT_EQ(EnBase64({'M', 'a', 'n'}), "TWFu");
    EXPECT_EQ(EnBase64({'M'}), "TQ==");
    // Refused: a lone character, wrong padding, a bad character, too much padding, a space, and a
    // leading `=`.
    for (const char* faux : {"T", "TQ=", "TW?u", "TWFu====", "T Fu", "=TWF"}) EXPECT_EQ(DeBase64(faux), std::nullopt) << faux;
    // Input without padding is accepted when its length allows it.
    EXPECT_EQ(DeBase64("TQ"), std::vector<uint8_t>{'M'});
}

TEST(DecodageDap, LaunchArgumentsAreCheckedFieldByField) {
    const struct {
        const char* Json;
        const char* Faute; // "" when accepted
    } cas[] = {
        {R"({"program":"a.asm"})", ""},
        {R"({"program":"a.bin","loadAddress":"0x4000","pc":16384,"stopOnEntry":true,"model":2,"disks":["1=a.dsk"]})", ""},
        {R"({})", "program : champ manquant"},
        {R"({"program":7})", "program : un texte"},
        {R"({"program":""})", "program : nom de fichier vide"},
        {R"({"program":"a","stopOnEntry":"oui"})", "stopOnEntry : un booléen"},
        {R"({"program":"a","model":1.5})", "model : un nombre entier"},
        {R"({"program":"a","model":100})", "model : nombre hors limites"},
        {R"({"program":"a","disks":"1=a.dsk"})", "disks : un tableau"},
        {R"({"program":"a","disks":[1]})", "disks : des textes"},
        {R"({"program":"a","pc":"zz"})", "pc : adresse hexadécimale"},
        {R"({"program":"a","pc":65536})", "pc : nombre hors limites"},
        {R"({"program":"a","loadAddress":-1})", "loadAddress : nombre hors limites"},
        {R"([1])", "arguments : un objet"},
    };
    for (const auto& c : cas) {
        TLancementDap l;
        std::string erreur;
        const bool ok = LitLancement(TJsonDap::parse(c.Json), l, erreur);
        // An empty `Faute` has a NUL as its first character, so `!*c.Faute` means the case must be
        // accepted.
        EXPECT_EQ(ok, !*c.Faute) << c.Json << " : " << erreur;
        if (*c.Faute) {
            EXPECT_NE(erreur.find(c.Faute), std::string::npos) << c.Json << " : " << erreur;
        }
    }
    TLancementDap l;
    std::string erreur;
    // The H suffix and the `0x` prefix are both read as hex: loadAddress 4000H, pc 4003H.
    ASSERT_TRUE(LitLancement(TJsonDap::parse(R"({"program":"p.bin","loadAddress":"4000H","pc":"0x4003"})"), l, erreur));
    EXPECT_EQ(l.AdresseChargement, 0x4000);
    EXPECT_EQ(l.PC, 0x4003);
}

// --- Sessions --------------------------------------------------------------------------

class TFrontalEssai : public IFrontalDap {
public:
    std::vector<TJsonDap> Recus;
    std::unique_ptr<TPosteVirtuel> PosteEssai;
    std::unique_ptr<TConsoleDebogueur> ConsoleEssai;
    int Reveils = 0;
    bool Fini = false;

    // Everything the session sends is read back through this object's own frame reader. A
    // malformed frame therefore fails the test, and each decoded body lands in `Recus`.
    void Envoie(const std::string& trame) override {
        FLecteur.Ajoute(trame);
        while (auto t = FLecteur.Suivante()) {
            EXPECT_TRUE(t->Erreur.empty()) << t->Erreur;
            Recus.push_back(TJsonDap::parse(t->Corps));
        }
    }
    bool PrepareLancement(const TLancementDap& l, std::string&) override {
        ConsoleEssai.reset(); // an earlier launch that failed: its console before its machine
        PosteEssai = std::make_unique<TPosteVirtuel>(0x5A0E7u);
        PosteEssai->Machine().InitMachine();
        // History of 8 << 20 = 8388608 is enabled unless the launch asked for none. The step-back
        // tests below rely on it.
        if (!l.SansRetour) PosteEssai->ActiveRetour(PosteEssai->HoteVirtuel, uint64_t(8) << 20);
        // The console refers to the workstation, so it is built after the workstation.
        ConsoleEssai = std::make_unique<TConsoleDebogueur>(*PosteEssai);
        return true;
    }
    // Attaching always fails, which is what the `attach` check at the end expects.
    bool Attache(std::string& erreur) override {
        erreur = "rien à rejoindre";
        return false;
    }
    TPoste* Poste() override { return PosteEssai.get(); }
    TConsoleDebogueur* Console() override { return ConsoleEssai.get(); }
    bool RetourPrevu() const override { return true; }
    // Counts the session's wake-up calls; the slice test expects at least three.
    void Reveille() override { ++Reveils; }
    // Set when the session ends, and checked after `disconnect`.
    void Fin() override { Fini = true; }

private:
    // Keeps partial frames across calls to `Envoie`.
    TLecteurTrames FLecteur;
};

struct SessionDap : ::testing::Test {
    std::filesystem::path Dossier;
    TFrontalEssai frontal;
    // Declared after the front end: gone before the machine it observes.
    std::unique_ptr<TSessionDap> session = std::make_unique<TSessionDap>(frontal);
    // Each request takes the next sequence number.
    int64_t seq = 1;

    void SetUp() override {
        std::string modele = (std::filesystem::temp_directory_path() / "zorv-dap-XXXXXX").string();
        // `mkdtemp` replaces the `XXXXXX` in place and creates a unique folder.
        ASSERT_NE(::mkdtemp(modele.data()), nullptr);
        Dossier = modele;
        // Addresses: LXI at 2000H, MVI at 2003H, CALL at 2005H, STA at 2008H, HLT at 200BH, then
        // the included DOUBLE (ADD A at 200CH, RET at 200DH), and VALEUR at 200EH.
        std::ofstream(Dossier / "prog.asm") << "        ORG 2000H\n"         // 1
                                                "DEBUT:  LXI SP,3000H\n"      // 2
                                                "        MVI A,5\n"           // 3
                                                "        CALL DOUBLE\n"       // 4
                                                "        STA VALEUR\n"        // 5
                                                "        HLT\n"               // 6
                                                "        INCLUDE sous.inc\n"  // 7
                                                "VALEUR: DB 0\n"              // 8
                                                "        END DEBUT\n";        // 9
        std::ofstream(Dossier / "sous.inc") << "; double A\n"                // 1
                                                "DOUBLE: ADD A\n"             // 2
                                                "\n"                          // 3
                                                "        RET\n";              // 4
    }
    void TearDown() override {
        // The session goes first because it holds a reference to the front end. The folder is
        // removed last, and errors during removal are ignored.
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(Dossier, ec);
    }
    std::string Chemin(const char* nom) const { return (Dossier / nom).string(); }

    // The response to one request; a continue runs to its stop unless
    // `jusquAuBout` is false (its slices are then run by the test).
    TJsonDap Demande(const std::string& commande, const TJsonDap& arguments = TJsonDap::object(), bool jusquAuBout = true) {
        // Only this request's messages are kept, so `Reponse` and `Evenements` see nothing older.
        frontal.Recus.clear();
        const std::string corps = TJsonDap{{"seq", seq++}, {"type", "request"}, {"command", commande}, {"arguments", arguments}}.dump();
        const std::string t = TrameDap(corps);
        session->Recoit(t.data(), t.size());
        while (jusquAuBout && session->APoursuivre()) session->Poursuit();
        // A `continue` is answered only after it has run to its stop, unless the caller left the
        // slices for itself.
        return Reponse(commande);
    }
    // Returns the first response among the messages, after checking it answers `commande`. If
    // there is none, the test fails and an empty JSON value is returned.
    TJsonDap Reponse(const std::string& commande) const {
        for (const TJsonDap& j : frontal.Recus)
            if (j["type"] == "response") {
                EXPECT_EQ(j["command"], commande);
                return j;
            }
        ADD_FAILURE() << "pas de réponse à " << commande;
        return {};
    }
    std::vector<TJsonDap> Evenements(const std::string& nom) const {
        std::vector<TJsonDap> e;
        for (const TJsonDap& j : frontal.Recus)
            if (j["type"] == "event" && j["event"] == nom) e.push_back(j);
        return e;
    }
    // Gives the reason of the last `stopped` event, or `(aucun)` when there was none.
    std::string Arret() const {
        const auto e = Evenements("stopped");
        return e.empty() ? std::string("(aucun)") : e.back()["body"]["reason"].get<std::string>();
    }
    // `entree` becomes `stopOnEntry`. A successful launch must send exactly one `initialized`
    // event.
    void Lance(bool entree = true) {
        ASSERT_TRUE(Demande("initialize", {{"adapterID", "zorv"}})["success"]);
        const TJsonDap r = Demande("launch", {{"program", Chemin("prog.asm")}, {"stopOnEntry", entree}});
        ASSERT_TRUE(r["success"]) << r.dump();
        EXPECT_EQ(Evenements("initialized").size(), 1u);
    }
    // Valid only after a launch has built the workstation.
    TMachine& M() { return frontal.PosteEssai->Machine(); }
};

TEST_F(SessionDap, BadMessagesGetAnErrorResponseAndTheSessionGoesOn) {
    const std::pair<std::string, const char*> cas[] = {
        {"pas du json", "JSON incorrect"},
        {"[1,2]", "un objet JSON"},
        {R"({"seq":1,"type":"event","command":"x"})", "request"},
        {R"({"seq":1,"type":"request"})", "command"},
        {R"({"seq":"1","type":"request","command":"threads"})", "seq"},
        {R"({"seq":2,"type":"request","command":"frobnique"})", "requête inconnue"},
        {R"({"seq":3,"type":"request","command":"threads","arguments":5})", "un objet"},
        {R"({"seq":4,"type":"request","command":"stackTrace"})", "aucune machine"},
        {R"({"seq":5,"type":"request","command":"initialize","arguments":{"adapterID":3}})", "adapterID"},
    };
    for (const auto& [corps, faute] : cas) {
        frontal.Recus.clear();
        // Bodies are passed directly, without framing. Each bad one must give exactly one failed
        // response.
        session->Traite(corps);
        ASSERT_EQ(frontal.Recus.size(), 1u) << corps;
        const TJsonDap& r = frontal.Recus[0];
        EXPECT_EQ(r["type"], "response");
        EXPECT_FALSE(r["success"]) << corps;
        EXPECT_NE(r["message"].get<std::string>().find(faute), std::string::npos) << r["message"];
    }
    // A bad frame too, then a good request is still answered.
    frontal.Recus.clear();
    // A bad frame followed by a good one in the same buffer: the error response comes first, then
    // the `initialize` answer.
    const std::string t = "Content-Length: zz\r\n\r\n" + TrameDap(R"({"seq":9,"type":"request","command":"initialize"})");
    session->Recoit(t.data(), t.size());
    ASSERT_EQ(frontal.Recus.size(), 2u);
    EXPECT_FALSE(frontal.Recus[0]["success"]);
    EXPECT_TRUE(frontal.Recus[1]["success"]);
    EXPECT_EQ(frontal.Recus[1]["request_seq"], 9);
    // Step-back is offered because the launch keeps history by default.
    EXPECT_TRUE(frontal.Recus[1]["body"]["supportsStepBack"]);
}

TEST_F(SessionDap, BreakpointInAnIncludedFileStepsAndEnd) {
    Lance();
    // With stopOnEntry set, there is still no stop before `configurationDone`.
    EXPECT_EQ(Arret(), "(aucun)");
    // Line 3 of sous.inc is empty: the breakpoint moves to the RET of line 4;
    // line 1 is a comment before the code of line 2.
    TJsonDap r = Demande("setBreakpoints", {{"source", {{"path", Chemin("sous.inc")}}},
                                            {"breakpoints", {{{"line", 3}}, {{"line", 1}}, {{"line", 40}}}}});
    ASSERT_TRUE(r["success"]) << r.dump();
    const TJsonDap& b = r["body"]["breakpoints"];
    EXPECT_TRUE(b[0]["verified"]);
    EXPECT_EQ(b[0]["line"], 4);
    EXPECT_EQ(b[1]["line"], 2);
    EXPECT_FALSE(b[2]["verified"]);
    Demande("configurationDone");
    EXPECT_EQ(Arret(), "entry");
    EXPECT_EQ(M().RegPC, 0x2000);
    Demande("continue", {{"threadId", 1}});
    EXPECT_EQ(Arret(), "breakpoint");
    EXPECT_EQ(Evenements("stopped").back()["body"]["hitBreakpointIds"][0], b[1]["id"]);
    r = Demande("stackTrace", {{"threadId", 1}});
    const TJsonDap& cadres = r["body"]["stackFrames"];
    ASSERT_EQ(cadres.size(), 2u) << r.dump();
    EXPECT_EQ(cadres[0]["line"], 2);
    EXPECT_EQ(cadres[0]["source"]["name"], "sous.inc");
    // The caller frame points to the source line of the CALL.
    EXPECT_EQ(cadres[1]["line"], 4); // the CALL in prog.asm
    EXPECT_EQ(cadres[1]["source"]["name"], "prog.asm");
    Demande("setBreakpoints", {{"source", {{"path", Chemin("sous.inc")}}}, {"breakpoints", TJsonDap::array()}});
    // Clearing the source's breakpoints empties the machine's table too.
    EXPECT_TRUE(ListePtArret(M().TblPtArret).empty());
    Demande("stepOut", {{"threadId", 1}});
    EXPECT_EQ(Arret(), "step");
    // The RET returns to the STA at 2008H, and ADD A has doubled 5 to 10.
    EXPECT_EQ(M().RegPC, 0x2008); // after the CALL
    EXPECT_EQ(M().RegA, 10);
    Demande("next", {{"threadId", 1}});
    Demande("continue", {{"threadId", 1}});
    // `next` runs the STA; the continue then stops on the HLT, which is reported as `exception`.
    // Continuing past it ends the session.
    EXPECT_EQ(Arret(), "exception");
    Demande("continue", {{"threadId", 1}});
    EXPECT_EQ(Evenements("terminated").size(), 1u);
}

TEST_F(SessionDap, HitCountsLogMessagesConditionsAndDataBreakpoints) {
    // Addresses: MVI at 2000H, INR at 2002H, MOV at 2003H, CPI at 2004H, JNZ at 2006H, STA at
    // 2009H.
    std::ofstream(Dossier / "prog.asm") << "        ORG 2000H\n"
                                            "DEBUT:  MVI B,0\n"          // 2
                                            "BOUCLE: INR B\n"            // 3
                                            "        MOV A,B\n"          // 4
                                            "        CPI 6\n"            // 5
                                            "        JNZ BOUCLE\n"       // 6
                                            "        STA VALEUR\n"       // 7
                                            "        HLT\n"              // 8
                                            "VALEUR: DB 0\n"
                                            "        END DEBUT\n";
    Lance(false);
    const std::string prog = Chemin("prog.asm");
    TJsonDap r = Demande("setBreakpoints", {{"source", {{"path", prog}}},
                                            {"breakpoints", {{{"line", 3}, {"logMessage", "B={B}"}},
                                                             {{"line", 4}, {"hitCondition", "3"}},
                                                             {{"line", 5}, {"condition", "B = 5"}},
                                                             {{"line", 6}, {"condition", "B = = "}}}}});
    EXPECT_FALSE(r["body"]["breakpoints"][3]["verified"]);
    EXPECT_TRUE(r["body"]["breakpoints"][3].contains("message"));
    r = Demande("configurationDone");
    EXPECT_EQ(Arret(), "breakpoint");
    EXPECT_EQ(M().RegPC, 0x2003); // the third time on line 4
    EXPECT_EQ(M().RegB, 3);
    std::vector<std::string> journal;
    for (const TJsonDap& e : Evenements("output")) journal.push_back(e["body"]["output"]);
    // The log point reads B before its INR runs, so it prints 00H, 01H and 02H.
    EXPECT_EQ(journal, (std::vector<std::string>{"B=00H\n", "B=01H\n", "B=02H\n"}));
    Demande("continue");
    EXPECT_EQ(Arret(), "breakpoint");
    EXPECT_EQ(M().RegB, 5); // the condition of line 5
    EXPECT_EQ(M().RegPC, 0x2004);
    // Reference 3 is the symbol scope, where VALEUR is found.
    r = Demande("dataBreakpointInfo", {{"name", "VALEUR"}, {"variablesReference", 3}});
    ASSERT_TRUE(r["body"]["dataId"].is_string()) << r.dump();
    r = Demande("setDataBreakpoints", {{"breakpoints", {{{"dataId", r["body"]["dataId"]}, {"accessType", "write"}}}}});
    EXPECT_TRUE(r["body"]["breakpoints"][0]["verified"]);
    // With the line breakpoints gone, only the write to VALEUR by the STA after the loop can stop
    // the run.
    Demande("setBreakpoints", {{"source", {{"path", prog}}}, {"breakpoints", TJsonDap::array()}});
    EXPECT_TRUE(ListePtArret(M().TblPtArret).empty());
    Demande("continue");
    EXPECT_EQ(Arret(), "data breakpoint");
    EXPECT_NE(Evenements("stopped").back()["body"]["description"].get<std::string>().find("écriture"), std::string::npos);
}

TEST_F(SessionDap, VariablesMemoryDisassemblyEvaluateAndGoingBack) {
    Lance();
    Demande("configurationDone");
    Demande("next");
    // After the LXI and the MVI, A is 5.
    Demande("next"); // MVI A,5
    TJsonDap r = Demande("variables", {{"variablesReference", 1}});
    EXPECT_EQ(r["body"]["variables"][0]["name"], "A");
    EXPECT_EQ(r["body"]["variables"][0]["value"], "05H");
    // Scopes used here: 1 for registers, 2 for flags, 6 for memory. Values are read as hex with or
    // without the `0x` prefix and returned with an H suffix.
    const std::pair<TJsonDap, std::string> changements[] = {
        {{{"variablesReference", 1}, {"name", "A"}, {"value", "7F"}}, "7FH"},
        {{{"variablesReference", 1}, {"name", "HL"}, {"value", "0x2010"}}, "2010H"},
        {{{"variablesReference", 2}, {"name", "CY"}, {"value", "1"}}, "1"},
        {{{"variablesReference", 6}, {"name", "[2010H]"}, {"value", "AB"}}, "ABH"},
    };
    for (const auto& [arguments, valeur] : changements) {
        r = Demande("setVariable", arguments);
        ASSERT_TRUE(r["success"]) << r.dump();
        EXPECT_EQ(r["body"]["value"], valeur);
    }
    EXPECT_EQ(M().RegA, 0x7F);
    EXPECT_EQ(M().RegH, 0x20);
    // CY is bit 0 of the flag byte.
    EXPECT_EQ(M().RegPSW & 1, 1);
    EXPECT_EQ(M().ReadMem(0x2010, 0), 0xAB);
    // Refused: a value too large for A, an unknown register, a flag value of 2, a symbol, and a
    // value that is not a string.
    for (const TJsonDap& faux : {TJsonDap{{"variablesReference", 1}, {"name", "A"}, {"value", "100"}},
                                 TJsonDap{{"variablesReference", 1}, {"name", "Q"}, {"value", "1"}},
                                 TJsonDap{{"variablesReference", 2}, {"name", "Z"}, {"value", "2"}},
                                 TJsonDap{{"variablesReference", 3}, {"name", "DEBUT"}, {"value", "1"}},
                                 TJsonDap{{"variablesReference", 1}, {"name", "A"}, {"value", 5}}})
        EXPECT_FALSE(Demande("setVariable", faux)["success"]) << faux.dump();

    r = Demande("writeMemory", {{"memoryReference", "0x3000"}, {"data", EnBase64({1, 2, 3})}});
    EXPECT_EQ(r["body"]["bytesWritten"], 3);
    // The base 2FFFH plus offset 1 reads from 3000H, which is the address reported back.
    r = Demande("readMemory", {{"memoryReference", "0x2FFF"}, {"offset", 1}, {"count", 3}});
    EXPECT_EQ(r["body"]["data"], EnBase64({1, 2, 3}));
    EXPECT_EQ(r["body"]["address"], "0x3000");
    r = Demande("readMemory", {{"memoryReference", "0xFFFE"}, {"count", 4}});
    // Only FFFEH and FFFFH exist, so 2 of the 4 bytes asked for are unreadable.
    EXPECT_EQ(r["body"]["unreadableBytes"], 2);
    // A write that would go past FFFFH is refused as a whole.
    EXPECT_FALSE(Demande("writeMemory", {{"memoryReference", "0xFFFF"}, {"data", EnBase64({1, 2})}})["success"]);

    // Two instructions back from 2005H is the LXI at 2000H. The four lines are 2000H, 2003H, 2005H
    // and 2008H.
    r = Demande("disassemble", {{"memoryReference", "0x2005"}, {"instructionOffset", -2}, {"instructionCount", 4}});
    const TJsonDap& l = r["body"]["instructions"];
    ASSERT_EQ(l.size(), 4u) << r.dump();
    EXPECT_EQ(l[0]["address"], "0x2000");
    EXPECT_EQ(l[0]["symbol"], "DEBUT");
    EXPECT_EQ(l[0]["instructionBytes"], "31 00 30");
    EXPECT_EQ(l[2]["address"], "0x2005");
    // The call target is shown by its symbol, with the source line of the CALL.
    EXPECT_EQ(l[2]["instruction"], "CALL DOUBLE");
    EXPECT_EQ(l[2]["line"], 4);

    // In the `repl` context the expression runs as a console command.
    r = Demande("evaluate", {{"expression", "reg"}, {"context", "repl"}});
    EXPECT_NE(r["body"]["result"].get<std::string>().find("A=7F"), std::string::npos) << r.dump();
    // In `hover`, the lower-case `valeur` finds the symbol VALEUR at 200EH.
    r = Demande("evaluate", {{"expression", "valeur"}, {"context", "hover"}});
    EXPECT_EQ(r["body"]["result"], "200EH");
    r = Demande("evaluate", {{"expression", "[2010H] + 1"}, {"context", "watch"}});
    // The byte at 2010H is ABH; adding 1 gives ACH, 172 in decimal.
    EXPECT_EQ(r["body"]["result"], "ACH (172)");
    EXPECT_FALSE(Demande("evaluate", {{"expression", "INCONNU"}, {"context", "hover"}})["success"]);
    // A console command that is refused makes the evaluation fail.
    EXPECT_FALSE(Demande("evaluate", {{"expression", "pa- zz"}, {"context", "repl"}})["success"]);

    // Back over the MVI and the LXI.
    const uint64_t instant = M().NbInstructions;
    Demande("stepBack");
    EXPECT_EQ(Arret(), "step");
    // One step back undoes exactly one instruction and returns to the MVI at 2003H.
    EXPECT_EQ(M().NbInstructions, instant - 1);
    EXPECT_EQ(M().RegPC, 0x2003);
    Demande("reverseContinue");
    // With no breakpoint in the way, going back reaches the very first instruction.
    EXPECT_EQ(M().NbInstructions, 0u);
}

TEST_F(SessionDap, WithoutHistoryStepBackIsRefusedAndTheCapabilityWithdrawn) {
    ASSERT_TRUE(Demande("initialize")["success"]);
    ASSERT_TRUE(Demande("launch", {{"program", Chemin("prog.asm")}, {"noHistory", true}})["success"]);
    // A launch without history sends one `capabilities` event that withdraws step-back.
    const auto c = Evenements("capabilities");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_FALSE(c[0]["body"]["capabilities"]["supportsStepBack"]);
    EXPECT_FALSE(Demande("stepBack", {{"threadId", 1}})["success"]);
}

TEST_F(SessionDap, AContinueRunsInSlicesUntilPausedThenRestartAndDisconnect) {
    std::ofstream(Dossier / "prog.asm") << " ORG 2000H\nDEBUT: INR A\n JMP DEBUT\n END DEBUT\n";
    Lance(false);
    // The slices are left to the test so it can check each one.
    Demande("configurationDone", TJsonDap::object(), false);
    for (int tranche = 0; tranche < 3; ++tranche) {
        ASSERT_TRUE(session->APoursuivre()) << tranche;
        const uint64_t avant = M().NbInstructions;
        session->Poursuit();
        // Each slice runs exactly `Tranche()` instructions and sends no stop event.
        EXPECT_EQ(M().NbInstructions - avant, frontal.Tranche());
        EXPECT_TRUE(Evenements("stopped").empty());
    }
    EXPECT_GE(frontal.Reveils, 3);
    // Requests are heard between two slices.
    EXPECT_TRUE(Demande("threads", TJsonDap::object(), false)["success"]);
    // A step is refused while the program is running.
    EXPECT_FALSE(Demande("next", {{"threadId", 1}}, false)["success"]);
    Demande("pause", {{"threadId", 1}}, false);
    EXPECT_EQ(Arret(), "pause");
    // After a pause there is nothing left to run and the CPU is no longer running.
    EXPECT_FALSE(session->APoursuivre());
    EXPECT_NE(M().EtatCPU, CPURun);

    // A breakpoint set, the program put back: it stops there again.
    Demande("setInstructionBreakpoints", {{"breakpoints", {{{"instructionReference", "0x2001"}}}}});
    // Restart reloads the program, which runs to the instruction breakpoint on the JMP at 2001H.
    ASSERT_TRUE(Demande("restart")["success"]);
    EXPECT_EQ(Arret(), "breakpoint");
    EXPECT_EQ(M().RegPC, 0x2001);
    EXPECT_TRUE(EstPtArret(M().TblPtArret, 0x2001));
    // Gone with the client: its breakpoints.
    Demande("disconnect");
    EXPECT_TRUE(frontal.Fini);
    EXPECT_TRUE(session->Finie());
    // Disconnecting calls the front end's `Fin` and removes the client's breakpoints.
    EXPECT_FALSE(EstPtArret(M().TblPtArret, 0x2001));
}

TEST_F(SessionDap, LaunchFaultsAreSaid) {
    std::ofstream(Dossier / "faux.asm") << " MVI A\n";
    Demande("initialize");
    for (const auto& [programme, faute] : {std::pair{Chemin("absent.asm"), "n'existe pas"},
                                           std::pair{Chemin("faux.asm"), "ne s'assemble pas"},
                                           std::pair{Chemin("absent.bin"), "n'existe pas"}}) {
        // Missing source, bad assembly and missing binary are each refused with their own message.
        const TJsonDap r = Demande("launch", {{"program", programme}});
        EXPECT_FALSE(r["success"]);
        EXPECT_NE(r["message"].get<std::string>().find(faute), std::string::npos) << r["message"];
    }
    std::ofstream(Dossier / "image.bin", std::ios::binary) << std::string("\x3E\x01\x76", 3);
    TJsonDap r = Demande("launch", {{"program", Chemin("image.bin")}});
    // A binary image is refused without a load address, and the message names `loadAddress`.
    EXPECT_NE(r["message"].get<std::string>().find("loadAddress"), std::string::npos);
    r = Demande("launch", {{"program", Chemin("image.bin")}, {"loadAddress", "4000"}, {"stopOnEntry", true}});
    ASSERT_TRUE(r["success"]) << r.dump();
    // The image is loaded at 4000H and PC starts there.
    EXPECT_EQ(M().RegPC, 0x4000);
    EXPECT_EQ(M().ReadMem(0x4001, 0), 0x01);
    // A second launch on the same session is refused.
    EXPECT_FALSE(Demande("launch", {{"program", Chemin("image.bin")}, {"loadAddress", "4000"}})["success"]);
    EXPECT_FALSE(Demande("attach")["success"]);
}

} // namespace
