// Window tests: one main window over a temporary program folder that holds
// the three ROM images, its boxes recorded, its run loop driven from timers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/MainForm.h"

// The boot ROMs the window tests run.
namespace RomsTest {
// A loop that never reads the keyboard: LXI SP,8000H ; NOP ; JMP 0003H.
std::vector<uint8_t> Boucle();
// MVI A,3FH ; LXI SP,8000H ; CALL 0010H ; JMP 0005H ; at 0010H INR A ; RET.
std::vector<uint8_t> Programme();
// Counts its starts at 9000H, then loops at 0008H with interrupts off.
std::vector<uint8_t> Compteur();
} // namespace RomsTest

class TFenetreTest : public ::testing::Test {
protected:
    // `nom` names the temporary folder (zorv-NOM-…), `rom` is the boot ROM
    // written there and `car` the byte the character generator is filled with.
    explicit TFenetreTest(std::string nom, std::vector<uint8_t> rom = RomsTest::Boucle(), uint8_t car = 0);

    void SetUp() override;
    void TearDown() override;

    void Ecrit(const std::string& nom, const std::vector<uint8_t>& octets) const;
    void EcritTexte(const std::string& nom, const std::string& texte) const;
    std::string Lit(const std::string& nom) const;
    std::string Ini() const { return Lit("EmulZorv.ini"); }

    // The window's options: the folder, and the boxes recorded in `boites`
    // (a question answered with `reponse`; `PendantBoite` runs at each box,
    // as a real box runs its own event loop).
    TOptionsFenetre Options();
    // Creates and shows the window (a window there before is destroyed
    // first), then runs its start-up only: the run message it posts waits
    // for the event loop.
    void Cree(const TOptionsFenetre& options);
    void Cree() { Cree(Options()); }
    // The run loop ends at once when it starts: the window stays, the event
    // loop is free.
    void SansMachine();
    // Runs `action` `ms` milliseconds from now from inside the event loop,
    // so between two instructions when the machine runs.
    void Plus(int ms, std::function<void()> action);
    // Runs `action` from inside the run loop `ms` milliseconds from now and
    // ends the run loop there; whether it has returned (within 5 s).
    bool PuisFin(int ms, std::function<void()> action);
    // Whether the run loop has returned with the processor stopped (within 5 s).
    bool AttendsArret();
    TMachine& M() { return f->Machine(); }

    std::filesystem::path dossier;
    std::unique_ptr<TMainForm> f;
    std::vector<std::pair<TTypeBoite, std::string>> boites;
    bool reponse = true;
    std::function<void()> PendantBoite;

private:
    std::string FNom;
    std::vector<uint8_t> FRom;
    uint8_t FCar;
};
