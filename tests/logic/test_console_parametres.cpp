// The console's parameters: each command of the table declares them, and
// every address and every byte goes by one rule, one refusal for all.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "MachineEssai.h"
#include "debugger/Console.h"
#include "debugger/Debogueur.h"

namespace {

// An example of each kind, and of the texts of the commands that take some
// (their conditions, names, access letters, types, patterns, keywords).
const std::map<std::string, std::vector<std::string>> Textes = {
    {"reg", {"A=1"}},    {"etat", {"t"}},       {"pa", {"si", "A=1"}}, {"sym", {"NOM"}},
    {"surv", {"le"}},    {"var", {"octet"}},    {"cherche", {"3E"}},   {"trace", {"tout"}},
    {"conv", {"1,5"}},   {"conv-hex", {"3F"}},  {"profil", {"routines"}}, {"couverture", {"lcov"}},
};

std::string Exemple(TGenreParametre g, const std::string& fichier) {
    switch (g) {
    case TGenreParametre::Adresse: return "2000";
    case TGenreParametre::Octet: return "12";
    case TGenreParametre::Nombre: return "3";
    case TGenreParametre::Vue: return "data";
    case TGenreParametre::Fichier: return fichier;
    case TGenreParametre::Texte: break;
    }
    return "";
}

// The command's full form, `mot` at place `place`.
std::string Ligne(const TCommandeConsole& c, size_t place, const std::string& mot, const std::string& fichier) {
    std::string ligne = c.Nom;
    size_t texte = 0;
    const auto textes = Textes.count(c.Nom) ? Textes.at(c.Nom) : std::vector<std::string>{};
    for (size_t i = 0; i < c.Genres.size(); ++i) {
        std::string m = i == place ? mot : Exemple(c.Genres[i], fichier);
        if (i != place && c.Genres[i] == TGenreParametre::Texte) m = texte < textes.size() ? textes[texte++] : "x";
        ligne += " " + m;
    }
    while (c.Suite && texte < textes.size() && texte > 0) ligne += " " + textes[texte++]; // the rest of a text
    return ligne;
}

struct ParametresConsole : TMachineEssai {
    std::unique_ptr<TConsoleDebogueur> c;
    std::filesystem::path dossier =
        std::filesystem::temp_directory_path() / ("zorv-parametres-" + std::to_string(std::random_device()()));
    void SetUp() override {
        TMachineEssai::SetUp();
        std::filesystem::create_directories(dossier);
        c = std::make_unique<TConsoleDebogueur>(*poste);
    }
    void TearDown() override {
        c.reset();
        std::error_code ec;
        std::filesystem::remove_all(dossier, ec);
    }
    std::string Refus(const std::string& ligne) {
        std::vector<std::string> sortie;
        EXPECT_FALSE(c->Execute(ligne, sortie)) << ligne;
        return sortie.empty() ? std::string() : sortie.back();
    }
};

// What the help line names as an address, the declaration has as one.
TEST_F(ParametresConsole, TheDeclarationsFollowTheParametersTheHelpNames) {
    for (const TCommandeConsole& cmd : TConsoleDebogueur::Table()) {
        const std::string p = cmd.Parametres;
        const bool nomme = p.find("ADR") != std::string::npos || p.find("DEBUT") != std::string::npos ||
                           p.find("FIN") != std::string::npos || p.find("DEST") != std::string::npos;
        bool declare = false;
        for (TGenreParametre g : cmd.Genres) declare = declare || g == TGenreParametre::Adresse;
        EXPECT_EQ(declare, nomme) << cmd.Nom << " " << p;
        EXPECT_EQ(cmd.Genres.empty(), p.empty()) << cmd.Nom;
    }
}

// Each command, each address of its full form: beyond FFFFH, the same
// refusal naming the limit, and nothing done.
TEST_F(ParametresConsole, EveryAddressBeyondFFFFIsRefusedAlike) {
    const std::string fichier = (dossier / "f.bin").string();
    int vus = 0;
    for (const TCommandeConsole& cmd : TConsoleDebogueur::Table())
        for (size_t i = 0; i < cmd.Genres.size(); ++i) {
            if (cmd.Genres[i] != TGenreParametre::Adresse) continue;
            for (const char* mot : {"12345", "10000H", "0x1FFFF", "123456789ABCDEF0123"}) {
                const std::string ligne = Ligne(cmd, i, mot, fichier);
                EXPECT_EQ(Refus(ligne), std::string(cmd.Nom) + " : adresse hors limites (0000H à FFFFH) : " + mot)
                    << ligne;
            }
            ++vus;
        }
    EXPECT_GE(vus, 25);
    EXPECT_EQ(m->TblPtArret[0xFFFF], 0);
    EXPECT_TRUE(poste->Debogueur().Variables.Lignes().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dossier));
    // The highest address is taken, and a word that is no number stays malformed.
    std::vector<std::string> sortie;
    EXPECT_TRUE(c->Execute("pa FFFFH", sortie));
    EXPECT_EQ(sortie.back(), "pa : point d'arrêt en FFFFH");
    EXPECT_EQ(Refus("mem 2000 2G"), "mem : paramètres incorrects (mem DEBUT [FIN] [VUE])");
}

TEST_F(ParametresConsole, EveryByteBeyondFFIsRefusedAlike) {
    int vus = 0;
    for (const TCommandeConsole& cmd : TConsoleDebogueur::Table())
        for (size_t i = 0; i < cmd.Genres.size(); ++i) {
            if (cmd.Genres[i] != TGenreParametre::Octet) continue;
            const std::string ligne = Ligne(cmd, i, "1FF", "");
            EXPECT_EQ(Refus(ligne), std::string(cmd.Nom) + " : octet hors limites (00H à FFH) : 1FF") << ligne;
            ++vus;
        }
    EXPECT_EQ(vus, 2); // ecris and remplit
    EXPECT_EQ(m->ZorvMem[0x2000], 0);
}

} // namespace
