// Window tests: the shared main window over its temporary program folder.
#include "FenetreTest.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "Attente.h"

namespace RomsTest {

std::vector<uint8_t> Boucle() { return {0x31, 0x00, 0x80, 0x00, 0xC3, 0x03, 0x00}; }

std::vector<uint8_t> Programme() {
    // The image is 0x20 zero bytes, so the subroutine at 0010H and 0011H lies inside it, after the
    // main code at 0000H–000AH.
    std::vector<uint8_t> rom(0x20, 0);
    const uint8_t code[] = {0x3E, 0x3F,        // 0000 MVI A,3FH
                            0x31, 0x00, 0x80,  // 0002 LXI SP,8000H
                            0xCD, 0x10, 0x00,  // 0005 CALL 0010H
                            0xC3, 0x05, 0x00}; // 0008 JMP 0005H
    std::copy(std::begin(code), std::end(code), rom.begin());
    rom[0x10] = 0x3C; // INR A
    rom[0x11] = 0xC9; // RET
    return rom;
}

std::vector<uint8_t> Compteur() {
    // The 12 code bytes fill 0000H–000BH of a 0x40-byte image; the rest stays zero.
    std::vector<uint8_t> rom(0x40, 0);
    const uint8_t code[] = {0x21, 0x00, 0x90, 0x34, 0x31, 0x00, 0x80, 0xF3, 0x00, 0xC3, 0x08, 0x00};
    std::copy(std::begin(code), std::end(code), rom.begin());
    return rom;
}

} // namespace RomsTest

TFenetreTest::TFenetreTest(std::string nom, std::vector<uint8_t> rom, uint8_t car)
    : FNom(std::move(nom)), FRom(std::move(rom)), FCar(car) {}

void TFenetreTest::SetUp() {
    std::random_device alea;
    // A number from random_device keeps folders apart between runs, e.g. zorv-aide-123456 for the
    // name "aide".
    dossier = std::filesystem::temp_directory_path() / ("zorv-" + FNom + "-" + std::to_string(alea()));
    std::filesystem::create_directories(dossier);
    // SetUp writes the three images, so they are in the folder before a test calls Cree.
    Ecrit("G-CAR-T9.bin", std::vector<uint8_t>(2048, FCar));
    Ecrit("QBM71K.bin", FRom);
    Ecrit("T318-C.bin", std::vector<uint8_t>(2048, 0xFF));
}

void TFenetreTest::TearDown() {
    // The window is destroyed before its folder is removed; the error_code overload keeps a failed
    // removal from throwing.
    f.reset();
    std::error_code ec;
    std::filesystem::remove_all(dossier, ec);
}

void TFenetreTest::Ecrit(const std::string& nom, const std::vector<uint8_t>& octets) const {
    // The temporary stream closes at the end of the statement, so the file is complete when Ecrit
    // returns.
    std::ofstream(dossier / nom, std::ios::binary)
        .write(reinterpret_cast<const char*>(octets.data()), std::streamsize(octets.size()));
}

void TFenetreTest::EcritTexte(const std::string& nom, const std::string& texte) const {
    std::ofstream(dossier / nom, std::ios::binary) << texte;
}

std::string TFenetreTest::Lit(const std::string& nom) const {
    std::ifstream in(dossier / nom, std::ios::binary);
    // A missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TOptionsFenetre TFenetreTest::Options() {
    TOptionsFenetre options;
    options.ProgDir = dossier.string();
    options.Boite = [this](TTypeBoite type, const std::string& texte) {
        boites.emplace_back(type, texte);
        if (PendantBoite) PendantBoite();
        // Only questions get `reponse`; every other box answers true.
        return type == TTypeBoite::Question ? reponse : true;
    };
    return options;
}

void TFenetreTest::Cree(const TOptionsFenetre& options) {
    // The old window is gone before the new one is built.
    f.reset();
    f = std::make_unique<TMainForm>(options);
    f->show();
    // Only this window's posted MetaCall events are delivered; the event loop itself is not
    // entered.
    QCoreApplication::sendPostedEvents(f.get(), QEvent::MetaCall);
    ASSERT_TRUE(f->Demarree());
}

void TFenetreTest::SansMachine() {
    // FinEmul is set before the loop starts, so processEvents lets it start and return at once.
    M().FinEmul = true;
    QCoreApplication::processEvents();
    ASSERT_FALSE(M().BoucleActive);
}

void TFenetreTest::Plus(int ms, std::function<void()> action) { QTimer::singleShot(ms, f.get(), std::move(action)); }

bool TFenetreTest::PuisFin(int ms, std::function<void()> action) {
    bool fini = false;
    Plus(ms, [this, &fini, action = std::move(action)] {
        action();
        M().FinEmul = true;
        fini = true;
    });
    // `fini` turns true only after the action and the end request have run inside the run loop.
    return Attends([&] { return fini && !M().BoucleActive; });
}

bool TFenetreTest::AttendsArret() {
    return Attends([this] { return !f->Porte().BoucleActive() && f->Porte().EtatCPU() == CPUStop; });
}
