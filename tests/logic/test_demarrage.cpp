/*
 * Checks how MiseSousTension powers up a TPosteVirtuel from a temporary program folder: which ROM
 * images it loads and how, which errors it reports, and when it writes the settings file. The
 * Demarre fixture owns the folder and the post, and keeps references into the post so each test
 * can read the machine, the host and the settings after one call. Tests either go through
 * OptionsDemarrageFenetre, whose failures land in the host's error list followed by a close
 * request, or build TOptionsDemarrage by hand with an Echec callback that records each message and
 * returns false, which stops the start-up at that failure.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DossierProgramme.h"
#include "config/Demarrage.h"
#include "config/Parametres.h"
#include "config/ChargeRoms.h"
#include "config/Poste.h"
#include "core/HoteVirtuel.h"
#include "core/Machine.h"
#include "debugger/Debogueur.h"
#include "debugger/Symboles.h"

namespace {

struct Demarre : ::testing::Test {
    TDossierProgramme dossier;
    TPosteVirtuel poste{0x5A0E7u};
    // The pointer and the two references below point into poste, declared above, so they depend on
    // this member order: members are initialised in declaration order, after poste is built.
    TMachine* m = &poste.Machine();
    THoteVirtuel& hote = poste.HoteVirtuel;
    TParametres& p = poste.Parametres;
    // The window's start-up.
    bool Demarrage() { return MiseSousTension(poste, OptionsDemarrageFenetre(*m, dossier.Chemin.string())); }
    // Writes the three images a full start needs: a 2048-byte character generator of zeros, a
    // three-byte boot ROM, and a 4096-byte PROM whose lower half is 0x11 and whose upper half
    // holds i*7 truncated, so the test can tell which half was kept.
    void RomsCompletes() {
        dossier.EcritOctets("G-CAR-T9.bin", std::vector<uint8_t>(2048, 0));
        dossier.EcritOctets("QBM71K.bin", {0xC3, 0x00, 0x00});
        std::vector<uint8_t> prom(4096);
        for (size_t i = 0; i < prom.size(); ++i) prom[i] = uint8_t(i < 2048 ? 0x11 : i * 7);
        dossier.EcritOctets("T318-C.bin", prom);
    }
};

TEST_F(Demarre, CompleteStartPostsNothing) {
    RomsCompletes();
    hote.MaintenantUs = 7'000'000;
    EXPECT_TRUE(Demarrage());
    EXPECT_EQ(p.ProgDir, dossier.Dir());
    EXPECT_TRUE(hote.Erreurs.empty());
    EXPECT_TRUE(hote.NumerosPostes().empty()) << "the window posts the run message itself";
    // The expected 7000 is the host clock's 7'000'000 µs divided by 1000.
    EXPECT_EQ(m->InitCount, 7000u);
    EXPECT_EQ(m->RomBoot[0], 0xC3);
    EXPECT_EQ(m->RomBoot[3], 0x00); // beyond the file: left at 0
    for (size_t i = 0; i < 2048; ++i) { // a 4 KB PROM: its upper half twice
        // For i = 0 the expected byte is uint8_t(2048*7) = 14336 mod 256 = 0; for i = 1 it is
        // 14343 mod 256 = 7, the PROM's byte 2049 in both halves.
        ASSERT_EQ(m->Rom128K[i], uint8_t((2048 + i) * 7)) << i;
        ASSERT_EQ(m->Rom128K[2048 + i], uint8_t((2048 + i) * 7)) << i;
    }
    EXPECT_FALSE(m->CaptureClav);
    EXPECT_EQ(m->Machines.size(), 17u);
    EXPECT_TRUE(std::filesystem::exists(dossier.Chemin / "EmulZorv.ini"));
}

TEST_F(Demarre, MissingImagesAreEachReportedThenTheWindowCloses) {
    // No image has been written, so all three loaders fail and none stops the others: three boxes
    // in the order character generator, boot ROM, PROM.
    EXPECT_FALSE(Demarrage());
    ASSERT_EQ(hote.Erreurs.size(), 3u);
    EXPECT_EQ(hote.Erreurs[0], "Le fichier " + dossier.Dir() + "G-CAR-T9.bin est absent");
    EXPECT_EQ(hote.Erreurs[1], "Le fichier " + dossier.Dir() + "QBM71K.bin est absent");
    EXPECT_EQ(hote.Erreurs[2], "Le fichier " + dossier.Dir() + "T318-C.bin est absent");
    // A close request after each box.
    EXPECT_EQ(hote.NumerosPostes(), (std::vector<uint32_t>{MsgFermeture, MsgFermeture, MsgFermeture}));
}

TEST_F(Demarre, OversizedBootRom) {
    RomsCompletes();
    // 4097 bytes, one past 4 KB, replace the boot ROM while the other two images stay valid, so
    // exactly one error is expected.
    dossier.EcritOctets("QBM71K.bin", std::vector<uint8_t>(4097, 0x76));
    EXPECT_FALSE(Demarrage());
    ASSERT_EQ(hote.Erreurs.size(), 1u);
    EXPECT_EQ(hote.Erreurs[0], "Le fichier " + dossier.Dir() + "QBM71K.bin est trop volumineux");
    EXPECT_EQ(m->RomBoot[0], 0x00); // nothing read
    EXPECT_EQ(hote.NumerosPostes().front(), MsgFermeture);
}

TEST_F(Demarre, OversizedCharacterGeneratorReadsNothing) {
    RomsCompletes();
    std::vector<uint8_t> grosse(5000, 0xFF);
    dossier.EcritOctets("G-CAR-T9.bin", grosse);
    EXPECT_FALSE(Demarrage());
    ASSERT_EQ(hote.Erreurs.size(), 1u);
    EXPECT_EQ(hote.Erreurs[0], "Le fichier " + dossier.Dir() + "G-CAR-T9.bin est trop volumineux");
    // A read would have put 0xFF here; the 0 shows the oversized file was rejected before any byte
    // was copied.
    EXPECT_EQ(m->Fonte80[1][0], 0);
}

TEST_F(Demarre, SmallModelsStartWithoutProm) {
    // A 16 KB model starts without PROM and without a message.
    RomsCompletes();
    std::filesystem::remove(dossier.Chemin / "T318-C.bin");
    // The settings file selects the model; with it, the missing PROM raises no error.
    dossier.Ecrit("EmulZorv.ini", "[Machine]\nMachine=T9-16\n");
    EXPECT_TRUE(Demarrage());
    EXPECT_TRUE(hote.Erreurs.empty());
    EXPECT_EQ(m->MaxAdrRam, 0x5FFF);
    EXPECT_EQ(m->Rom128K[0], 0xFF);
}

// The command-line tool's way: the first failing loader ends the start-up,
// and the settings file is never written.
TEST_F(Demarre, AFailureTheOptionsStopAtEndsTheStartUpThere) {
    TOptionsDemarrage o;
    o.DossierProgramme = dossier.Chemin.string();
    // With EcritParametres false the settings file must not appear, which the last check confirms.
    o.EcritParametres = false;
    std::vector<std::string> dits;
    o.Echec = [&](const std::string& e) {
        dits.push_back(e);
        return false;
    };
    // The folder is empty, so the character generator fails first; Echec returning false ends the
    // start-up before the boot ROM and PROM are tried, and nothing reaches the host's error list.
    EXPECT_FALSE(MiseSousTension(poste, o));
    EXPECT_EQ(dits, std::vector<std::string>{"Le fichier " + dossier.Dir() + "G-CAR-T9.bin est absent"});
    EXPECT_TRUE(hote.Erreurs.empty());
    EXPECT_FALSE(std::filesystem::exists(dossier.Chemin / "EmulZorv.ini"));
}

// What the options name replaces the settings: images (an empty name loads
// none), model, files in memory, registers; a PROM named on purpose must be
// there even for a model that needs none.
TEST_F(Demarre, TheOptionsNameImagesModelAndMemory) {
    RomsCompletes();
    dossier.EcritOctets("autre.bin", {0x3E, 0x42});
    dossier.EcritOctets("prog.bin", {1, 2, 3});
    TOptionsDemarrage o;
    o.DossierProgramme = dossier.Chemin.string();
    std::vector<std::string> dits;
    o.Echec = [&](const std::string& e) {
        dits.push_back(e);
        return false;
    };
    o.RomBoot = dossier.Fichier("autre.bin");
    // An empty PROM name loads no PROM even though T318-C.bin is in the folder.
    o.Prom = "";
    o.Modele = 1;
    o.Charges = {{0x2100, dossier.Fichier("prog.bin")}};
    o.PC = 0x2100;
    EXPECT_TRUE(MiseSousTension(poste, o));
    EXPECT_TRUE(dits.empty());
    EXPECT_EQ(m->RomBoot[0], 0x3E);
    EXPECT_EQ(m->Rom128K[0], 0xFF) << "no PROM";
    EXPECT_EQ(m->Machine, 1);
    EXPECT_EQ(m->MaxAdrRam, TMachine::MaxAdrRamModele(1));
    // prog.bin's bytes 1, 2, 3 land at 0x2100 to 0x2102, so bank 0 at 0x2102 reads 3.
    EXPECT_EQ(m->ReadBank(0x2102, 0), 3);
    EXPECT_EQ(m->RegPC, 0x2100);

    // Three bytes from 0xFFFE would need 0x10000, one past the top of memory, so the load is
    // refused with the message below.
    o.Charges = {{0xFFFE, dossier.Fichier("prog.bin")}};
    EXPECT_FALSE(MiseSousTension(poste, o));
    ASSERT_EQ(dits.size(), 1u);
    EXPECT_EQ(dits[0], "Le fichier " + dossier.Fichier("prog.bin") + " dépasse FFFFH s'il est chargé en FFFEH");

    o.Charges.clear();
    // A named but absent PROM is skipped for model 1 until PromExigee is set, which turns it into
    // a failure reported through Echec.
    o.Prom = dossier.Fichier("absente.bin");
    EXPECT_TRUE(MiseSousTension(poste, o)) << "model 1 needs no PROM";
    o.PromExigee = true;
    dits.clear();
    EXPECT_FALSE(MiseSousTension(poste, o));
    EXPECT_EQ(dits, std::vector<std::string>{"Le fichier " + dossier.Fichier("absente.bin") + " est absent"});
}

// The symbols beside the boot ROM come with the window's start-up.
TEST_F(Demarre, TheWindowsStartUpLoadsTheSymbolsBesideTheBootRom) {
    RomsCompletes();
    // A .sym file with the boot ROM's base name, holding the pair DEBUT 0003, which should give
    // address 3 the name DEBUT.
    dossier.Ecrit("QBM71K.sym", "DEBUT 0003\n");
    EXPECT_TRUE(Demarrage());
    EXPECT_EQ(NomSymbole(poste.Debogueur().Symboles, 0x0003), "DEBUT");
}

} // namespace
