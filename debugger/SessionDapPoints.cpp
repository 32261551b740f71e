// The debug adapter's breakpoints: on source lines through the line map, on
// instructions, and on data (the console's watchpoints). The session keeps
// its own list and puts the union of it into the machine's table.
#include <algorithm>
#include <filesystem>
#include <map>

#include "config/Poste.h"
#include "core/Texte.h"
#include "debugger/CarteSource.h"
#include "debugger/Debogueur.h"
#include "debugger/PointsArret.h"
#include "debugger/SessionDap.h"
#include "debugger/Sondes.h"

namespace {

// Makes a path absolute and lexically normal so that the client's spelling and the map's file
// names can be compared. When the filesystem call fails, the path comes back as given.
std::string Normalise(const std::string& chemin) {
    std::error_code ec;
    const auto absolu = std::filesystem::absolute(chemin, ec);
    return ec ? chemin : absolu.lexically_normal().string();
}

// "2000-2003:le": the watched bytes and their access, as dataId.
std::string IdDonnees(uint16_t debut, uint16_t fin) { return Format("%.4X-%.4X", unsigned(debut), unsigned(fin)); }

// Reads the form IdDonnees writes. With no dash, both ends are the one address. An end below the
// start is rejected, as is any half LitReferenceMemoire cannot read.
bool LitIdDonnees(const std::string& id, uint16_t& debut, uint16_t& fin) {
    const size_t tiret = id.find('-');
    const auto d = LitReferenceMemoire(id.substr(0, tiret));
    const auto f = tiret == std::string::npos ? d : LitReferenceMemoire(id.substr(tiret + 1));
    if (!d || !f || *f < *d) return false;
    debut = *d;
    fin = *f;
    return true;
}

} // namespace

// Gives the source map's own name for the client's path, so that FPoints is keyed like the map. It
// first compares plainly with the path as given or normalised, then tries filesystem::equivalent,
// which with an error code just fails for missing files. It returns nullopt when no file matches.
std::optional<std::string> TSessionDap::CheminCarte(const std::string& chemin) const {
    const TCarteSource& c = F.Poste()->Debogueur().CarteSource;
    const std::string n = Normalise(chemin);
    for (const std::string& f : c.Fichiers)
        if (f == n || f == chemin) return f;
    std::error_code ec;
    for (const std::string& f : c.Fichiers)
        if (std::filesystem::equivalent(f, chemin, ec)) return f;
    return std::nullopt;
}

// Reads the options every kind of breakpoint shares; the caller reads the line or address.
// condition and hitCondition are trimmed, while the log message is kept as written. A non-object
// marks the reader as failed but reading goes on, and the reader's error comes back through
// erreur.
bool TSessionDap::LitPoint(const TJsonDap& b, TPointSource& p, std::string& erreur) {
    TChampsDap c(b);
    if (!b.is_object()) c.Echoue("breakpoints : des objets sont attendus");
    p.Condition = SansBlancs(c.Texte("condition").value_or(""));
    p.Coups = SansBlancs(c.Texte("hitCondition").value_or(""));
    p.Message = c.Texte("logMessage").value_or("");
    erreur = c.Erreur();
    return c.Ok();
}

// Only a point that got an address is checked. A condition the probes reject, or a hitCondition
// LitConditionCoups cannot read, takes the address away and records the reason. The point is then
// answered unverified and PoseTout leaves it out. A bad condition returns before the hit count is
// parsed.
void TSessionDap::Verifie(TPointSource& p) {
    if (!p.Adresse) return;
    if (!p.Condition.empty()) {
        if (const auto e = D().Sondes.VerifieCondition(p.Condition)) {
            p.Refus = *e;
            p.Adresse.reset();
            return;
        }
    }
    if (!p.Coups.empty()) {
        p.Compte = LitConditionCoups(p.Coups);
        if (!p.Compte) {
            p.Refus = "hitCondition incorrecte (N, =N, >N, >=N, <N, <=N ou %N) : " + p.Coups;
            p.Adresse.reset();
        }
    }
}

TJsonDap TSessionDap::JsonPoint(const TPointSource& p, const std::string& chemin) const {
    TJsonDap j{{"id", p.Id}, {"verified", p.Adresse.has_value()}};
    if (!chemin.empty()) {
        j["source"] = {{"path", chemin}, {"name", std::filesystem::path(chemin).filename().string()}};
        // A verified point reports the line whose range holds its code, which may follow the one
        // asked; an unverified point reports the asked line.
        j["line"] = p.Adresse ? p.LigneReelle : p.Ligne;
    }
    if (p.Adresse) j["instructionReference"] = ReferenceMemoire(*p.Adresse);
    if (!p.Refus.empty()) j["message"] = p.Refus;
    return j;
}

// Replaces every breakpoint of one file; the older lines array is used only when breakpoints is
// absent. All entries are read before anything changes, so one malformed entry refuses the whole
// request and the file keeps its old points.
void TSessionDap::PointsSource(const TJsonDap& r, TChampsDap& a) {
    a.Exige("source");
    const TJsonDap* source = a.Objet("source");
    const TJsonDap* points = a.Tableau("breakpoints");
    const TJsonDap* lignes = a.Tableau("lines");
    a.Booleen("sourceModified");
    if (!a.Ok()) return Refus(r, "setBreakpoints : " + a.Erreur());
    TChampsDap s(*source);
    const std::string chemin = s.Texte("path").value_or("");
    if (!s.Ok() || chemin.empty()) return Refus(r, "setBreakpoints : source.path : un chemin est attendu");
    std::vector<TPointSource> lus;
    const size_t n = points ? points->size() : lignes ? lignes->size() : 0;
    for (size_t i = 0; i < n; ++i) {
        TPointSource p;
        std::string erreur;
        const TJsonDap& e = points ? (*points)[i] : TJsonDap::object();
        if (points && !LitPoint(e, p, erreur)) return Refus(r, "setBreakpoints : " + erreur);
        // A missing line gives a null value, which fails the integer test below; accepted lines
        // lie in 1..10,000,000.
        const TJsonDap& ligne = points ? (e.contains("line") ? e["line"] : TJsonDap()) : (*lignes)[i];
        if (!ligne.is_number_integer() || ligne.get<int64_t>() < 1 || ligne.get<int64_t>() > 10'000'000)
            return Refus(r, "setBreakpoints : line : un numéro de ligne est attendu");
        p.Ligne = int(ligne.get<int64_t>());
        lus.push_back(std::move(p));
    }
    const auto fichier = CheminCarte(chemin);
    const TCarteSource& carte = D().CarteSource;
    TJsonDap reponse = TJsonDap::array();
    for (TPointSource& p : lus) {
        p.Id = FIdPoint++;
        if (!fichier) {
            p.Refus = "aucun code de ce fichier dans la carte des sources";
        } else if (const auto adr = AdresseDeLigne(carte, *fichier, p.Ligne)) {
            p.Adresse = adr;
            const TPlageSource* plage = PlageDe(carte, *adr);
            p.LigneReelle = plage ? plage->Ligne : p.Ligne;
        } else {
            p.Refus = Format("aucune ligne de code à partir de la ligne %d", p.Ligne);
        }
        Verifie(p);
        reponse.push_back(JsonPoint(p, chemin));
    }
    // A file the map does not know is still stored, under its normalised path, with every point
    // unverified, so a later request for it replaces them.
    FPoints[fichier.value_or(Normalise(chemin))] = std::move(lus);
    PoseTout();
    Reponse(r, {{"breakpoints", reponse}});
}

// Replaces the whole list of instruction breakpoints on each request. The address is the reference
// plus offset, kept only inside 0000H-FFFFH: 2000H with offset -3 gives 1FFDH, while 0001H with
// offset -3 is refused.
void TSessionDap::PointsInstruction(const TJsonDap& r, TChampsDap& a) {
    a.Exige("breakpoints");
    const TJsonDap* points = a.Tableau("breakpoints");
    if (!a.Ok()) return Refus(r, "setInstructionBreakpoints : " + a.Erreur());
    std::vector<TPointSource> lus;
    TJsonDap reponse = TJsonDap::array();
    for (const TJsonDap& e : *points) {
        TPointSource p;
        std::string erreur;
        if (!LitPoint(e, p, erreur)) return Refus(r, "setInstructionBreakpoints : " + erreur);
        TChampsDap c(e);
        c.Exige("instructionReference");
        const std::string ref = c.Texte("instructionReference").value_or("");
        const int64_t decalage = c.Entier("offset", -0xFFFF, 0xFFFF).value_or(0);
        if (!c.Ok()) return Refus(r, "setInstructionBreakpoints : " + c.Erreur());
        p.Id = FIdPoint++;
        if (const auto adr = LitReferenceMemoire(ref); adr && *adr + decalage >= 0 && *adr + decalage <= 0xFFFF)
            p.Adresse = uint16_t(*adr + decalage);
        else
            p.Refus = "instructionReference : adresse incorrecte « " + TexteVisible(ref) + " »";
        Verifie(p);
        TJsonDap j = JsonPoint(p, {});
        // When the map knows the address, the answer also carries its source and line, so the
        // editor can show the point in its file.
        if (p.Adresse) {
            int ligne = 0;
            const TJsonDap source = Source(*p.Adresse, &ligne);
            if (!source.empty()) {
                j["source"] = source;
                j["line"] = ligne;
            }
        }
        reponse.push_back(j);
        lus.push_back(std::move(p));
    }
    FPointsInstr = std::move(lus);
    PoseTout();
    Reponse(r, {{"breakpoints", reponse}});
}

// The machine's table gets the union of the session's breakpoints: those
// it no longer has go, each address keeps the condition of its points (none
// when one of them has none).
void TSessionDap::PoseTout() {
    // Merge at one address: the first point's condition is kept, and it becomes empty as soon as
    // any point there has none. For example, 2000H with "A=1" and 2000H with no condition stops
    // unconditionally. Two different non-empty conditions keep the first one seen.
    std::map<uint16_t, std::string> voulus;
    const auto ajoute = [&voulus](const TPointSource& p) {
        if (!p.Adresse) return;
        const auto [i, nouveau] = voulus.emplace(*p.Adresse, p.Condition);
        if (!nouveau && (i->second.empty() || p.Condition.empty())) i->second.clear();
    };
    for (const auto& [fichier, points] : FPoints)
        for (const TPointSource& p : points) ajoute(p);
    for (const TPointSource& p : FPointsInstr) ajoute(p);
    TMachine& m = M();
    // Addresses this session set that are no longer wanted leave the table and lose their
    // condition.
    for (uint16_t a : FPosees) {
        if (voulus.count(a)) continue;
        RetirePtArret(m.TblPtArret, a);
        D().Sondes.PoseCondition(a, "");
    }
    FPosees.clear();
    // Every wanted address is set again with its merged condition, so a changed condition at a
    // kept address takes effect; FPosees ends in address order.
    for (const auto& [a, condition] : voulus) {
        AjoutePtArret(m.TblPtArret, a);
        D().Sondes.PoseCondition(a, condition);
        FPosees.push_back(a);
    }
    D().ReDasmDebug();
}

// Source points are searched file by file in map order before instruction points, and the first
// match wins. When several points share an address, only that one's counter, hit condition and
// message are used.
TSessionDap::TPointSource* TSessionDap::PointEn(uint16_t adresse) {
    for (auto& [fichier, points] : FPoints)
        for (TPointSource& p : points)
            if (p.Adresse == adresse) return &p;
    for (TPointSource& p : FPointsInstr)
        if (p.Adresse == adresse) return &p;
    return nullptr;
}

// True means the machine runs on instead of stopping. Each hit is counted first, and while the hit
// condition is unmet the run goes on silently. Once it is met, a point without a logMessage stops
// (false), and a logpoint prints its message and runs on. An address with no session point returns
// false, so the stop stands.
bool TSessionDap::PasseOutre(uint16_t adresse) {
    TPointSource* p = PointEn(adresse);
    if (!p) return false;
    ++p->Atteint;
    if (p->Compte && !CoupsAtteints(*p->Compte, p->Atteint)) return true;
    if (p->Message.empty()) return false;
    Sortie(TexteMessage(p->Message));
    return true;
}

// --- Data -------------------------------------------------------------------------------------

void TSessionDap::InfoDonnees(const TJsonDap& r, TChampsDap& a) {
    // References 1 and 2 are the Registres and Drapeaux scopes, so names asked from them never get
    // an address.
    a.Exige("name");
    const std::string nom = a.Texte("name").value_or("");
    const int64_t ref = a.Entier("variablesReference", 0, INT32_MAX).value_or(0);
    a.Entier("frameId", 0, INT32_MAX);
    if (!a.Ok()) return Refus(r, "dataBreakpointInfo : " + a.Erreur());
    // Registers and flags are not in memory; every other name is an
    // address: a symbol, "[2000H]", "FFFE" of the stack, an expression.
    std::string t = SansBlancs(nom);
    // Brackets are stripped only around at least one character: "[2000H]" becomes "2000H".
    if (t.size() > 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
    std::optional<uint16_t> adresse;
    if (ref != 1 && ref != 2) {
        std::string erreur;
        // Lookup order is a symbol by its upper-cased name, then a literal memory reference, then
        // an expression of the probes, whose value is cut to 16 bits.
        if (const int i = IndexSymboleNomme(D().Symboles, EnMajuscules(t)); i >= 0)
            adresse = uint16_t(D().Symboles[size_t(i)].Adresse);
        else if (const auto v = LitReferenceMemoire(t))
            adresse = v;
        else if (const auto e = D().Sondes.Evalue(t, erreur))
            adresse = uint16_t(*e);
    }
    if (!adresse) return Reponse(r, {{"dataId", nullptr}, {"description", "« " + nom + " » n'est pas une adresse de la mémoire"}});
    // The dataId covers one byte, with start and end at the same address, in the form LitIdDonnees
    // reads back.
    Reponse(r, {{"dataId", IdDonnees(*adresse, *adresse)},
                {"description", Format("%.4XH", unsigned(*adresse))},
                {"accessTypes", {"read", "write", "readWrite"}},
                {"canPersist", false}});
}

// Replaces all the session's watchpoints. Shape errors (a non-object, a missing dataId, wrong
// field types) refuse the whole request before any watchpoint is removed. A bad dataId or
// accessType only makes that entry unverified, while the others are set.
void TSessionDap::PointsDonnees(const TJsonDap& r, TChampsDap& a) {
    a.Exige("breakpoints");
    const TJsonDap* points = a.Tableau("breakpoints");
    if (!a.Ok()) return Refus(r, "setDataBreakpoints : " + a.Erreur());
    std::vector<TPointSurv> voulus;
    std::vector<std::string> refus;
    for (const TJsonDap& e : *points) {
        TChampsDap c(e);
        if (!e.is_object()) c.Echoue("breakpoints : des objets sont attendus");
        c.Exige("dataId");
        const std::string id = c.Texte("dataId").value_or("");
        // accessType defaults to write; condition and hitCondition are only checked for type and
        // have no effect.
        const std::string acces = c.Texte("accessType").value_or("write");
        c.Texte("condition");
        c.Texte("hitCondition");
        if (!c.Ok()) return Refus(r, "setDataBreakpoints : " + c.Erreur());
        TPointSurv p;
        std::string pourquoi;
        if (!LitIdDonnees(id, p.Debut, p.Fin)) pourquoi = "dataId incorrect « " + TexteVisible(id) + " »";
        if (acces == "read") p.Acces = asLecture;
        else if (acces == "write") p.Acces = asEcriture;
        else if (acces == "readWrite") p.Acces = asLes2;
        else pourquoi = "accessType : read, write ou readWrite";
        voulus.push_back(p);
        refus.push_back(pourquoi);
    }
    // Each old watchpoint is removed by its start address before the new list is added.
    for (const auto& s : FSurveillances) D().Sondes.RetireSurveillance(s.first);
    FSurveillances.clear();
    TJsonDap reponse = TJsonDap::array();
    for (size_t i = 0; i < voulus.size(); ++i) {
        // Every entry, refused or not, takes a fresh id; a set watchpoint's message is
        // TexteSurveillance's description of it.
        TJsonDap j{{"id", FIdPoint++}, {"verified", refus[i].empty()}};
        if (refus[i].empty()) {
            D().Sondes.AjouteSurveillance(voulus[i]);
            FSurveillances.emplace_back(voulus[i].Debut, voulus[i].Fin);
            j["message"] = TexteSurveillance(voulus[i]);
        } else {
            j["message"] = refus[i];
        }
        reponse.push_back(j);
    }
    Reponse(r, {{"breakpoints", reponse}});
}
