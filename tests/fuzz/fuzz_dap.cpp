// Random traffic for the debug adapter: frames whole, cut, joined or with
// their header damaged, carrying requests of every command with arguments
// of random types and values (or JSON damaged byte by byte), against a
// session over a machine with a program loaded. Checked for each input:
// every message the adapter sends is a whole frame of a JSON object, a
// response or an event; a request with a sound seq gets one response; the
// machine always comes back stopped (a continue is paused after a few
// slices) and the session keeps answering.
//
//   fuzz_dap [inputs [seed]]     default 100000 inputs, seed 1
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Generateur.h"
#include "config/Poste.h"
#include "debugger/Console.h"
#include "debugger/SessionDap.h"

namespace {

// Prints what failed with the index of the input that caused it and ends the run with status 1, so
// the seed and the index reproduce the case.
[[noreturn]] void Echec(const std::string& quoi, uint64_t entree) {
    std::fprintf(stderr, "fuzz_dap : %s (entrée %llu)\n", quoi.c_str(), static_cast<unsigned long long>(entree));
    std::exit(1);
}

// The adapter's host side: it owns the machine and console of the current session and checks every
// outgoing message. main reads Faute, Reponses and PosteFuzz after each input.
class TFrontalFuzz : public IFrontalDap {
public:
    std::unique_ptr<TPosteVirtuel> PosteFuzz;
    std::unique_ptr<TConsoleDebogueur> ConsoleFuzz;
    size_t Reponses = 0, Messages = 0;
    std::string Faute;

    // Outgoing bytes go through a frame reader of its own. A frame error, a body that is not a
    // JSON object with a type, or a type other than response or event sets Faute; a later fault
    // overwrites an earlier one. A frame left half-sent is also a fault, since each send must be
    // whole.
    void Envoie(const std::string& trame) override {
        FLecteur.Ajoute(trame);
        while (auto t = FLecteur.Suivante()) {
            if (!t->Erreur.empty()) Faute = "trame sortante : " + t->Erreur;
            const TJsonDap j = TJsonDap::parse(t->Corps, nullptr, false);
            if (j.is_discarded() || !j.is_object() || !j.contains("type")) Faute = "message sortant : " + t->Corps;
            else if (j["type"] == "response") ++Reponses;
            else if (j["type"] != "event") Faute = "ni réponse ni événement : " + t->Corps;
            ++Messages;
        }
        if (FLecteur.EnAttente()) Faute = "trame sortante coupée";
    }
    bool PrepareLancement(const TLancementDap& l, std::string&) override {
        // The console is built on the machine, so it is dropped before the machine it refers to is
        // replaced.
        ConsoleFuzz.reset();
        PosteFuzz = std::make_unique<TPosteVirtuel>(0x5A0E7u);
        PosteFuzz->Machine().InitMachine();
        // Unless the launch asks for no history, the backward-step history is turned on with 4 <<
        // 20 (4 194 304) as its size.
        if (!l.SansRetour) PosteFuzz->ActiveRetour(PosteFuzz->HoteVirtuel, uint64_t(4) << 20);
        ConsoleFuzz = std::make_unique<TConsoleDebogueur>(*PosteFuzz);
        return true;
    }
    // Attach always fails with the text "rien", so attach requests exercise the adapter's error
    // response.
    bool Attache(std::string& erreur) override {
        erreur = "rien";
        return false;
    }
    TPoste* Poste() override { return PosteFuzz.get(); }
    TConsoleDebogueur* Console() override { return ConsoleFuzz.get(); }
    bool RetourPrevu() const override { return true; }
    // The size of each run slice that Poursuit executes; main sends a pause after eight slices.
    uint64_t Tranche() const override { return 5000; }

private:
    TLecteurTrames FLecteur;
};

// The last command is one the adapter does not know, to test its refusal.
const char* const Commandes[] = {
    "initialize", "launch", "attach", "configurationDone", "setBreakpoints", "setInstructionBreakpoints",
    "dataBreakpointInfo", "setDataBreakpoints", "setExceptionBreakpoints", "continue", "next", "stepIn",
    "stepOut", "stepBack", "reverseContinue", "pause", "threads", "stackTrace", "scopes", "variables",
    "setVariable", "evaluate", "disassemble", "readMemory", "writeMemory", "restart", "terminate", "inconnue"};
const char* const Cles[] = {
    "program", "stopOnEntry", "loadAddress", "pc", "model", "disks", "noHistory", "source", "path", "breakpoints",
    "line", "lines", "condition", "hitCondition", "logMessage", "instructionReference", "offset", "name",
    "dataId", "accessType", "threadId", "startFrame", "levels", "frameId", "variablesReference", "value",
    "expression", "context", "memoryReference", "instructionOffset", "instructionCount", "resolveSymbols",
    "count", "data", "filter", "debugInfo"};
// It includes an empty string, malformed expressions and console commands, and bytes that are not
// UTF-8. That is why the dump in main uses the replace handler.
const char* const Textes[] = {
    "", "0x2000", "0x200C", "2000H", "FFFF", "0x10000", "A", "HL", "CY", "[2010H]", "DEBUT", "VALEUR",
    "B = 5", "B = =", "3", ">=2", "%0", "x={A} {HL", "reg", "pas", "lance 50", "dasm 2000 2010", "pa 2003",
    "surv 200E", "recule", "recule-jusqua", "pile", "mem 2000 2010", "repl", "hover", "watch", "read",
    "write", "readWrite", "2000-2001", "AQID", "====", "zz", "\xC3\xA9", "\xFF", "ecris 3000 1 2 3",
    "", "(A", "1/0"};

class TRequetes {
public:
    TRequetes(TGenerateur& g, const std::string& dossier) : G(g), Dossier(dossier) {}

    // Past depth 2 only the six scalar cases (0 to 5) can come out, so nesting stops. From
    // Objet(0) the chain is Valeur(0), Objet(1), Valeur(1), Objet(2), Valeur(2), then Objet(3) or
    // an array whose items are Valeur(3), which is always a scalar.
    TJsonDap Valeur(int profondeur) {
        switch (G.N(profondeur > 2 ? 6 : 9)) {
        case 0: return nullptr;
        case 1: return G.N(2) == 1;
        // Integers from -100 to 69 899, wide enough to cover addresses past 0xFFFF and negative
        // counts.
        case 2: return int64_t(G.N(70000)) - 100;
        case 3: return G.N(2) ? 1.5 : -1e300;
        case 4: return Chemin();
        case 5: return Textes[G.N(std::size(Textes))];
        case 6: {
            TJsonDap t = TJsonDap::array();
            for (uint32_t i = G.N(4); i; --i) t.push_back(Valeur(profondeur + 1));
            return t;
        }
        default: return Objet(profondeur + 1);
        }
    }
    TJsonDap Objet(int profondeur) {
        TJsonDap o = TJsonDap::object();
        // Zero to four keys. A key drawn twice keeps its last value.
        for (uint32_t i = G.N(5); i; --i) o[Cles[G.N(std::size(Cles))]] = Valeur(profondeur);
        return o;
    }
    std::string Chemin() {
        const char* noms[] = {"prog.asm", "sous.inc", "absent.asm", "prog.bin", "faux.asm"};
        // absent.asm is never written and faux.asm fails to assemble, so launches also meet
        // missing and faulty programs.
        return Dossier + "/" + noms[G.N(std::size(noms))];
    }
    TJsonDap Requete(int64_t seq) {
        TJsonDap r{{"seq", seq}, {"type", "request"}, {"command", Commandes[G.N(std::size(Commandes))]}};
        // One request in eight has no arguments at all.
        if (G.N(8)) r["arguments"] = Objet(0);
        // Indexing a missing arguments member makes it an object, so these fields land whether or
        // not arguments were drawn. The well-formed values then let requests get past argument
        // checks.
        if (G.N(4) == 0) { // sound fields most asked for
            r["arguments"]["threadId"] = 1;
            r["arguments"]["source"] = {{"path", Dossier + "/sous.inc"}};
            // A one-element array holding a single breakpoint object with a line from 0 to 5 and a
            // random condition.
            r["arguments"]["breakpoints"] = {{{"line", G.N(6)}, {"condition", Textes[G.N(std::size(Textes))]}}};
            r["arguments"]["memoryReference"] = "0x2000";
            r["arguments"]["instructionCount"] = G.N(40);
            r["arguments"]["count"] = G.N(300);
            r["arguments"]["variablesReference"] = G.N(12);
        }
        return r;
    }

private:
    TGenerateur& G;
    std::string Dossier;
};

void Ecrit(const std::filesystem::path& chemin, const std::string& texte) { std::ofstream(chemin, std::ios::binary) << texte; }

} // namespace

int main(int argc, char** argv) {
    const uint64_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
    TGenerateur g(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    // The console's commands may name files: the run stays in a folder of its own.
    std::string modele = (std::filesystem::temp_directory_path() / "zorv-fuzz-dap-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer with the folder's real name. Failing
    // here or in chdir ends the run with status 2.
    if (!::mkdtemp(modele.data())) return 2;
    const std::filesystem::path dossier = modele;
    if (::chdir(dossier.c_str()) != 0) return 2;
    // A program that calls into an included file, so source breakpoints can target a second file.
    Ecrit(dossier / "prog.asm", " ORG 2000H\nDEBUT: LXI SP,3000H\n MVI A,5\n CALL DOUBLE\n STA VALEUR\n HLT\n"
                                " INCLUDE sous.inc\nVALEUR: DB 0\n END DEBUT\n");
    Ecrit(dossier / "sous.inc", "; double A\nDOUBLE: ADD A\n\n RET\n");
    Ecrit(dossier / "faux.asm", " MVI A\n");
    Ecrit(dossier / "prog.bin", std::string("\x3E\x01\xC3\x00\x20", 5));
    TRequetes requetes(g, dossier.string());
    TFrontalFuzz frontal;
    std::unique_ptr<TSessionDap> session;
    int64_t seq = 1;
    const auto envoie = [&](const std::string& octets) { session->Recoit(octets.data(), octets.size()); };
    // The session holds the frontal, which owns the console and the machine. All three are
    // dropped, in that order, before a new session starts.
    const auto nouvelle = [&] {
        session.reset();
        frontal.ConsoleFuzz.reset();
        frontal.PosteFuzz.reset();
        session = std::make_unique<TSessionDap>(frontal);
        // One session in four receives no initialize, launch or configurationDone, so requests
        // find no machine. The others stop on entry and start with the CPU stopped.
        if (g.N(4) == 0) return; // sometimes a session without its machine
        envoie(TrameDap(TJsonDap{{"seq", seq++}, {"type", "request"}, {"command", "initialize"}}.dump()));
        envoie(TrameDap(TJsonDap{{"seq", seq++}, {"type", "request"}, {"command", "launch"},
                                 {"arguments", {{"program", (dossier / "prog.asm").string()}, {"stopOnEntry", true}}}}.dump()));
        envoie(TrameDap(TJsonDap{{"seq", seq++}, {"type", "request"}, {"command", "configurationDone"}}.dump()));
    };
    nouvelle();
    uint64_t acceptees = 0;
    for (uint64_t i = 0; i < n; ++i) {
        // A terminated session is replaced. One input in 500 also replaces a live one.
        if (session->Finie() || g.N(500) == 0) nouvelle();
        const TJsonDap r = requetes.Requete(seq++);
        // Bytes that are not UTF-8 become the replacement character instead of throwing.
        std::string corps = r.dump(-1, ' ', false, TJsonDap::error_handler_t::replace);
        // Values 0 to 5 send a sound frame (6 in 10). Values 6 and 7 damage only the JSON inside a
        // sound frame. Values 8 and 9 damage the frame bytes themselves.
        const uint32_t genre = g.N(10);
        std::string octets;
        if (genre < 6) {
            octets = TrameDap(corps);
        } else if (genre < 8) { // the JSON damaged
            std::vector<uint8_t> o(corps.begin(), corps.end());
            g.Abime(o);
            octets = TrameDap(std::string(o.begin(), o.end()));
        } else { // the frame damaged
            std::string t = TrameDap(corps);
            std::vector<uint8_t> o(t.begin(), t.end());
            g.Abime(o);
            octets.assign(o.begin(), o.end());
        }
        const size_t avant = frontal.Reponses;
        // A frame damaged before may still wait for the bytes it announced:
        // this one then completes it.
        const bool libre = session->EnAttente() == 0;
        // Whole, or in pieces as a pipe may give them.
        for (size_t p = 0; p < octets.size();) {
            // Two times in three the rest goes at once. Otherwise a piece of 1 to the remaining
            // count: for 40 bytes left, N(40) gives 0 to 39, so 1 to 40.
            const size_t m = g.N(3) ? octets.size() - p : 1 + g.N(uint32_t(octets.size() - p));
            session->Recoit(octets.data() + p, m);
            p += m;
        }
        // While a run is pending, slices go on. A pause is sent at the ninth slice (k = 8), and if
        // the run is still going after slice 13 the pause has failed.
        for (int k = 0; session->APoursuivre(); ++k) {
            if (k == 8) envoie(TrameDap(TJsonDap{{"seq", seq++}, {"type", "request"}, {"command", "pause"}}.dump()));
            if (k > 12) Echec("une course ne s'arrête pas sur pause", i);
            session->Poursuit();
        }
        if (!frontal.Faute.empty()) Echec(frontal.Faute, i);
        // A reply is required only for a sound frame that no earlier partial frame could absorb,
        // in a session still open.
        if (genre < 6 && libre && !session->Finie() && frontal.Reponses <= avant)
            Echec("requête sans sa réponse : " + corps, i);
        if (frontal.PosteFuzz && frontal.PosteFuzz->Machine().EtatCPU == CPURun) Echec("machine laissée en marche", i);
        // Counts the inputs that drew at least one response.
        acceptees += frontal.Reponses > avant;
    }
    // The session and its machine are released before the folder they may still use is removed.
    // The error_code keeps a failed removal from throwing.
    session.reset();
    std::error_code ec;
    std::filesystem::remove_all(dossier, ec);
    std::printf("%llu entrées, %llu avec réponse\n", static_cast<unsigned long long>(n),
                static_cast<unsigned long long>(acceptees));
    return 0;
}
