// What the debug adapter reads from its client's requests, without the
// machine: typed fields of the JSON arguments, hit counts, log messages with
// {expressions}, memory references, base64, and the launch arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using TJsonDap = nlohmann::json;

// The fields of a request's arguments, each checked for its type; the first
// fault is kept (French, naming the field) and later reads give nothing.
class TChampsDap {
public:
    explicit TChampsDap(const TJsonDap& arguments);
    std::optional<std::string> Texte(const char* cle);
    std::optional<bool> Booleen(const char* cle);
    // A whole number within [min, max].
    std::optional<int64_t> Entier(const char* cle, int64_t min, int64_t max);
    // An object or an array, as it is; nothing when absent.
    const TJsonDap* Objet(const char* cle);
    const TJsonDap* Tableau(const char* cle);
    // The field is required: a fault when it is absent.
    void Exige(const char* cle);
    bool Ok() const { return FErreur.empty(); }
    const std::string& Erreur() const { return FErreur; }
    void Echoue(const std::string& message) {
        if (FErreur.empty()) FErreur = message;
    }

private:
    const TJsonDap& FArguments;
    std::string FErreur;
    const TJsonDap* Champ(const char* cle, bool (TJsonDap::*genre)() const, const char* attendu);
};

// hitCondition: "N" or "=N" (the Nth hit), ">N", ">=N", "<N", "<=N", "%N"
// (every Nth hit).
struct TConditionCoups {
    enum TOp : uint8_t { Egal, Sup, SupEgal, Inf, InfEgal, Modulo } Op = Egal;
    uint64_t N = 0;
};
std::optional<TConditionCoups> LitConditionCoups(const std::string& texte);
bool CoupsAtteints(const TConditionCoups& c, uint64_t coups);

// logMessage: literal text and {expressions} in turn ("{{" and "}}" are
// the braces themselves); an unclosed "{" is literal text.
struct TMorceauMessage {
    std::string Texte;
    bool Expression = false;
};
std::vector<TMorceauMessage> DecoupeMessage(const std::string& message);

// Memory references are "0x1234"; "1234H" and bare hexadecimal are read too.
std::string ReferenceMemoire(uint16_t adresse);
std::optional<uint16_t> LitReferenceMemoire(const std::string& texte);

std::string EnBase64(const std::vector<uint8_t>& octets);
// Nothing when the text is not base64 (padding optional, no blanks).
std::optional<std::vector<uint8_t>> DeBase64(const std::string& texte);

// A value typed into the variables pane: hexadecimal like the console
// ("3E", "3EH", "0x3E"); nothing when it is not one.
std::optional<uint32_t> LitValeurHexa(const std::string& texte);

// The arguments of launch.
struct TLancementDap {
    std::string Programme;             // an .asm source, or an image
    std::string Carte;                 // the image's .zdbg (default: beside it)
    std::optional<int> Modele;
    std::vector<std::string> Disques;  // "N=IMAGE[:ro]" as zorv run --disk
    std::string Rom, GenCar, Prom;
    bool ArretEntree = false;
    std::optional<uint16_t> AdresseChargement, PC;
    bool SansRetour = false;           // noHistory: the machine keeps no history
};
// False with the fault of the first field that is wrong.
bool LitLancement(const TJsonDap& arguments, TLancementDap& l, std::string& erreur);
