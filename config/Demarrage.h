// The power-on sequence of the workstation, one for the main window and for
// `zorv run` / `zorv debug`: settings, display colours, printer state,
// machine initialisation, model, ROM images, console program, files put in
// memory, drives, registers. What each front end loads, and how it tells a
// loader's failure, is its options record.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Texte.h"

struct TMachine;
class TPoste;

// Message posted to the main window to have it close itself (a ROM image is
// missing or too large). The window closes as soon as its message loop runs.
constexpr uint32_t MsgFermeture = 0x0010;

// The display settings of the picture, when the front end gives them instead
// of the settings file.
struct TAffichageDemarrage {
    int CouleurTexte = 0, Plans = 4, Schema = 0;
};

struct TOptionsDemarrage {
    // The program folder (settings file and default images), and the folder
    // of the settings file when it is elsewhere (installed program).
    std::string DossierProgramme;
    std::optional<std::string> DossierParametres;
    // The window completes the settings file with its defaults; the
    // command-line tool never writes it.
    bool EcritParametres = true;
    // The three images: none given takes the settings' name; an empty name
    // loads nothing.
    std::optional<std::string> GenCar, RomBoot, Prom;
    // A PROM named on purpose: absent, it is refused whatever the model.
    bool PromExigee = false;
    std::optional<int> Modele; // else the settings' model
    std::optional<int> ModeClavier;
    std::optional<TAffichageDemarrage> Affichage;
    // QBM71K.sym beside the boot ROM into the debugger's symbols.
    bool SymbolesRom = false;
    // Set-up of the machine once its images are in (the console program of
    // `zorv run --bdos`): the error text, empty when it went well.
    std::function<std::string(TMachine&)> Preparation;
    // Files put in bank 0 from their address, then images put in drives
    // ("N=IMAGE[:ro]", disks/OptionDisque.h).
    std::vector<std::pair<uint16_t, std::string>> Charges;
    std::vector<std::string> Disques;
    std::string SeparateurMilliers = SeparateurMilliersFr;
    std::optional<uint16_t> PC;
    std::optional<uint8_t> SelMem;
    // Each loader's failure, in load order: true goes on with the next
    // loader, false ends the start-up there.
    std::function<bool(const std::string&)> Echec;
};

// The main window's start-up from the program folder `progDir`: settings
// (completed and written), its three images and their symbols; each failing
// loader shows its error box and posts a close request, and the other images
// are still loaded.
TOptionsDemarrage OptionsDemarrageFenetre(TMachine& m, const std::string& progDir);

// Runs the sequence; false when a loader failed. No run message is posted:
// the window posts it once it is shown and the images of the settings are
// mounted, the command-line tool runs the machine itself.
bool MiseSousTension(TPoste& poste, const TOptionsDemarrage& o);
