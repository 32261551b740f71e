// The debug adapter: one client's session of the Debug Adapter Protocol
// over the debugger's own objects. It reads framed JSON requests, answers
// them and sends the events (stopped, output, terminated…); the machine is
// driven through the console's commands (runs, steps, breakpoints,
// watchpoints, going back), so that the editor and the console behave the
// same. The front end gives the wire and the machine: `zorv dap` a headless
// workstation on standard input and output, the window its own machine on a
// local socket.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Hote.h"
#include "core/RapportArret.h"
#include "debugger/DecodageDap.h"
#include "debugger/TramesDap.h"

class TPoste;
class TConsoleDebogueur;
class TDebogueur;
struct TMachine;

class IFrontalDap {
public:
    virtual ~IFrontalDap() = default;
    // One framed message to the client.
    virtual void Envoie(const std::string& trame) = 0;
    // launch: the machine the arguments ask for (model, disks, images),
    // stopped, its console ready; false with the reason.
    virtual bool PrepareLancement(const TLancementDap& l, std::string& erreur) = 0;
    // attach: the machine that is already there; false with the reason.
    virtual bool Attache(std::string& erreur) = 0;
    virtual TPoste* Poste() = 0;
    virtual TConsoleDebogueur* Console() = 0;
    // Whether the history of the machine will be on (told at initialize).
    virtual bool RetourPrevu() const = 0;
    // Beside the window: a continue is one run of the window's loop (its
    // pause stops it), not slices between two reads.
    virtual bool Fenetre() const { return false; }
    // Instructions run per slice of a continue between two reads.
    virtual uint64_t Tranche() const { return 400'000; }
    // A run goes on in slices, or a breakpoint that does not stop wants the
    // machine run again: Poursuit is to be called soon, between two reads.
    virtual void Reveille() {}
    // The client said terminate or disconnect.
    virtual void Fin() {}
};

class TSessionDap : public IObservateurCPU {
public:
    explicit TSessionDap(IFrontalDap& frontal);
    ~TSessionDap() override;
    TSessionDap(const TSessionDap&) = delete;
    TSessionDap& operator=(const TSessionDap&) = delete;

    // Bytes from the client: every whole request in them is handled.
    void Recoit(const char* octets, size_t n);
    // One request body (JSON).
    void Traite(const std::string& corps);
    // Poursuit has work: a run in slices, a run again after a breakpoint
    // that logs or counts.
    bool APoursuivre() const { return FRelance; }
    void Poursuit();
    // The client is gone: the machine keeps what it had, without the
    // session's breakpoints and watchpoints.
    void Detache();
    bool Finie() const { return FFinie; }
    // Bytes of a frame not yet whole.
    size_t EnAttente() const { return FLecteur.EnAttente(); }

    void Arret(const TRapportArret& rapport) override;
    void EtatDuCPU(TEtatCPU etat) override;

private:
    struct TPointSource {
        int64_t Id = 0;
        int Ligne = 0;        // as asked
        std::optional<uint16_t> Adresse;
        int LigneReelle = 0;  // the line that has the code
        std::string Condition, Message, Coups;
        std::optional<TConditionCoups> Compte;
        uint64_t Atteint = 0;
        std::string Refus;    // why it is not verified
    };
    enum class TCourse : uint8_t { Aucune, Continue, Pas, Arriere, Console };

    IFrontalDap& F;
    TLecteurTrames FLecteur;
    int64_t FSeq = 1;
    int64_t FIdPoint = 1;
    bool FInitialise = false, FLance = false, FConfigure = false, FDemarre = false;
    bool FArretEntree = false, FFinie = false, FAttache = false, FObservateur = false;
    bool FTermineEnvoye = false;
    // The run under way: what asked for it, its report, a run again asked.
    TCourse FCourse = TCourse::Aucune;
    bool FDansCommande = false, FAttendArret = false, FRelance = false, FPauseDemandee = false;
    std::optional<TRapportArret> FRapport;
    std::optional<TLancementDap> FLancement;
    std::map<std::string, std::vector<TPointSource>> FPoints; // by source file (its map name)
    std::vector<TPointSource> FPointsInstr;
    std::vector<uint16_t> FPosees;                   // breakpoints the session set
    std::vector<std::pair<uint16_t, uint16_t>> FSurveillances; // watchpoints it set

    TPoste& P();
    TMachine& M();
    TDebogueur& D();
    TConsoleDebogueur& C();
    bool Pret() { return F.Poste() && F.Console(); }

    // --- Wire ---------------------------------------------------------------
    void EnvoieJson(const TJsonDap& j);
    void Reponse(const TJsonDap& requete, const TJsonDap& corps = TJsonDap::object());
    void Refus(const TJsonDap& requete, const std::string& message);
    void Evenement(const std::string& nom, const TJsonDap& corps = TJsonDap::object());
    void Sortie(const std::string& texte, const char* categorie = "console");
    void Requete(const TJsonDap& requete);

    // --- Requests (SessionDap.cpp) ----------------------------------------------
    TJsonDap Capacites() const;
    void Initialise(const TJsonDap& r, TChampsDap& a);
    void Lance(const TJsonDap& r, TChampsDap& a);
    void Attache(const TJsonDap& r, TChampsDap& a);
    void ConfigurationFaite(const TJsonDap& r, TChampsDap& a);
    void Course(const TJsonDap& r, const std::string& commande, TCourse genre);
    void Pause(const TJsonDap& r, TChampsDap& a);
    void Redemarre(const TJsonDap& r, TChampsDap& a);
    void Termine(const TJsonDap& r, TChampsDap& a, bool deconnecte);
    void Demarre();
    bool ChargeProgramme(const TLancementDap& l, std::string& erreur);
    void Observe();

    // --- Runs -------------------------------------------------------------------
    // A console command that may run the machine; its lines become output.
    bool Commande(const std::string& ligne, std::vector<std::string>* sortie = nullptr);
    void Commence(TCourse genre);
    // The run ended (the report, when one came): stopped, or a run again.
    void Conclut();
    void Arrete(const std::string& raison, const std::string& description = {}, const TJsonDap& ids = {});
    bool PasseOutre(uint16_t adresse); // a breakpoint that logs or counts

    // --- Breakpoints (SessionDapPoints.cpp) ----------------------------------------
    void PointsSource(const TJsonDap& r, TChampsDap& a);
    void PointsInstruction(const TJsonDap& r, TChampsDap& a);
    void InfoDonnees(const TJsonDap& r, TChampsDap& a);
    void PointsDonnees(const TJsonDap& r, TChampsDap& a);
    bool LitPoint(const TJsonDap& b, TPointSource& p, std::string& erreur);
    void Verifie(TPointSource& p);
    TJsonDap JsonPoint(const TPointSource& p, const std::string& chemin) const;
    void PoseTout();
    TPointSource* PointEn(uint16_t adresse);
    std::optional<std::string> CheminCarte(const std::string& chemin) const;

    // --- Views (SessionDapVues.cpp) ------------------------------------------------
    void Fils(const TJsonDap& r, TChampsDap& a);
    void Pile(const TJsonDap& r, TChampsDap& a);
    void Portees(const TJsonDap& r, TChampsDap& a);
    void Variables(const TJsonDap& r, TChampsDap& a);
    void ChangeVariable(const TJsonDap& r, TChampsDap& a);
    void Evalue(const TJsonDap& r, TChampsDap& a);
    void Desassemble(const TJsonDap& r, TChampsDap& a);
    void LitMemoire(const TJsonDap& r, TChampsDap& a);
    void EcritMemoire(const TJsonDap& r, TChampsDap& a);
    TJsonDap Source(uint16_t adresse, int* ligne) const;
    std::string ValeurExpression(const std::string& texte, bool& ok) const;
    std::string TexteMessage(const std::string& message) const;
    bool EcritOctets(uint16_t adresse, const std::vector<uint8_t>& octets, std::string& erreur);
};
