/*
 * Runs the debugger's console commands against the workstation's machine and debugger logic,
 * either on a virtual host of its own or beside the CPU window. A line is split into words, the
 * first is looked up in the command table regardless of case, and the handler gets the remaining
 * words, checks them, writes its replies into the output vector and returns false on refusal.
 * Commands that run the processor ask the logic first; Court then either runs the emulation
 * synchronously or, beside the window, leaves the run to the window's message loop and reports the
 * stop later through Arret. While the processor runs or a stop is awaited, only a few commands are
 * accepted.
 */
#include "debugger/Console.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "config/Poste.h"
#include "core/Nombres.h"
#include "core/Texte.h"
#include "debugger/Debogueur.h"
#include "debugger/PointsArret.h"
#include "debugger/SaisieRegistre.h"

// Built once on first call and shared. Each entry holds the name, the usage text, the help line,
// the handler as a member pointer and the kinds of its parameters; aide prints the entries in this
// order.
const std::vector<TCommandeConsole>& TConsoleDebogueur::Table() {
    using enum TGenreParametre;
    static const std::vector<TCommandeConsole> table = {
        {"reg", "[R=VALEUR]", "registres et drapeaux ; R=VALEUR change un registre (hexadécimal)",
         &TConsoleDebogueur::CmdReg, {Texte}},
        {"pas", "[N]", "exécute N instructions pas à pas (1 par défaut)", &TConsoleDebogueur::CmdPas, {Nombre}},
        {"passe", "", "pas à pas en passant par-dessus un CALL", &TConsoleDebogueur::CmdPasse},
        {"jusqua", "ADR", "lance jusqu'à l'adresse ADR", &TConsoleDebogueur::CmdJusqua, {Adresse}},
        {"lance", "[N]", "lance jusqu'à un arrêt ou N instructions (100000000 par défaut)",
         &TConsoleDebogueur::CmdLance, {Nombre}},
        {"raz", "", "remise à zéro, processeur arrêté en 0000H", &TConsoleDebogueur::CmdRaz},
        {"int", "", "demande d'interruption (bouton INT)", &TConsoleDebogueur::CmdInt},
        {"sort", "", "lance jusqu'au retour de la routine en cours", &TConsoleDebogueur::CmdSort},
        {"recule", "[N]", "revient N instructions en arrière (1 par défaut), mémoire et disques compris",
         &TConsoleDebogueur::CmdRecule, {Nombre}},
        {"recule-passe", "", "revient d'une instruction en passant par-dessus un CALL ou un RST",
         &TConsoleDebogueur::CmdReculePasse},
        {"recule-jusqua", "", "revient au dernier point d'arrêt ou de surveillance atteint, ou au début de l'historique",
         &TConsoleDebogueur::CmdReculeJusqua},
        {"retour", "", "ce que l'historique couvre : instructions, durée, mémoire", &TConsoleDebogueur::CmdHistoire},
        {"pause", "", "arrête le processeur lancé", &TConsoleDebogueur::CmdPause},
        {"etat", "[t]", "état du processeur : RUN, STOP ou HLT ; t : les états T en plus",
         &TConsoleDebogueur::CmdEtat, {Texte}},
        {"pa", "[ADR [si COND]]", "pose un point d'arrêt en ADR, avec une condition ; seul : la liste",
         &TConsoleDebogueur::CmdPa, {Adresse, Texte}, true},
        {"pa-", "ADR", "retire le point d'arrêt de ADR", &TConsoleDebogueur::CmdPaMoins, {Adresse}},
        {"dasm", "[DEBUT [FIN]]", "désassemble de DEBUT à FIN (PC à PC+511 par défaut)",
         &TConsoleDebogueur::CmdDasm, {Adresse, Adresse}},
        {"mem", "DEBUT [FIN] [VUE]", "affiche la mémoire comme la fenêtre de données (VUE : cpu, logiciel, data)",
         &TConsoleDebogueur::CmdMem, {Adresse, Adresse, Vue}},
        {"ecris", "ADR OCTET... [VUE]", "écrit des octets à partir de ADR, comme l'éditeur hexadécimal",
         &TConsoleDebogueur::CmdEcris, {Adresse, Octet}, true},
        {"remplit", "DEBUT FIN VALEUR [VUE]", "remplit la mémoire de DEBUT à FIN avec VALEUR",
         &TConsoleDebogueur::CmdRemplit, {Adresse, Adresse, Octet, Vue}},
        {"copie", "DEBUT FIN DEST [VS VD]", "copie DEBUT..FIN en DEST (vues source et destination)",
         &TConsoleDebogueur::CmdCopie, {Adresse, Adresse, Adresse, Vue, Vue}},
        {"cherche", "DEBUT FIN MOTIF [VUE]", "adresses des octets (3E 01) ou du \"texte\" entre DEBUT et FIN",
         &TConsoleDebogueur::CmdCherche, {Adresse, Adresse, Texte, Vue}},
        {"charge-mem", "FICHIER ADR [VUE]", "charge un fichier de l'hôte en mémoire à partir de ADR (VUE : cpu, logiciel ou 0, data ou 1)",
         &TConsoleDebogueur::CmdChargeMem, {Fichier, Adresse, Vue}},
        {"sauve-mem", "FICHIER DEBUT FIN [VUE]", "enregistre la mémoire de DEBUT à FIN dans un fichier de l'hôte",
         &TConsoleDebogueur::CmdSauveMem, {Fichier, Adresse, Adresse, Vue}},
        {"sauve-etat", "FICHIER", "enregistre l'état complet de la machine (mémoire, registres, périphériques, lecteurs)",
         &TConsoleDebogueur::CmdSauveEtat, {Fichier}},
        {"charge-etat", "FICHIER", "reprend la machine dans l'état enregistré (refusé si une image de disquette a changé)",
         &TConsoleDebogueur::CmdChargeEtat, {Fichier}},
        {"sym", "[NOM ADR]", "ajoute un symbole ; sym charge FICHIER, sym tri nom|adresse, sym efface ; seul : la liste",
         &TConsoleDebogueur::CmdSym, {Texte, Adresse}},
        {"source", "[ADR]", "fichier et ligne du source qui a assemblé ADR (PC par défaut), d'après la carte chargée",
         &TConsoleDebogueur::CmdSource, {Adresse}},
        {"surv", "[DEBUT [FIN] [l|e|le] [cpu|logiciel|data]]",
         "arrêt sur lecture (l) ou écriture (e) de DEBUT à FIN ; seul : la liste", &TConsoleDebogueur::CmdSurv, {Adresse, Adresse, Texte, Vue}},
        {"surv-", "[DEBUT]", "retire les points de surveillance de DEBUT (tous sans DEBUT)",
         &TConsoleDebogueur::CmdSurvMoins, {Adresse}},
        {"var", "[ADR TYPE [logiciel|data]]",
         "ajoute une variable (TYPE : octet, car, ptr, 32, 64, flottant) ; seul, liste les variables",
         &TConsoleDebogueur::CmdVar, {Adresse, Texte, Vue}},
        {"var-", "N", "retire la variable de la ligne N (1 pour la première)", &TConsoleDebogueur::CmdVarMoins, {Nombre}},
        {"pile", "", "contenu de la pile du CPU depuis SP (255 lignes au plus)", &TConsoleDebogueur::CmdPile},
        {"conv", "FLOTTANT", "octets hexadécimaux d'une valeur flottante (double précision)",
         &TConsoleDebogueur::CmdConv, {Texte}},
        {"conv-hex", "\"HEXA\"", "valeur flottante de 8 octets hexadécimaux (le premier est le plus fort)",
         &TConsoleDebogueur::CmdConvHex, {Texte}},
        {"code", "DEBUT [FIN] [cpu|logiciel|data]", "fenêtre de code : désassemble de DEBUT à FIN dans la banque choisie",
         &TConsoleDebogueur::CmdCode, {Adresse, Adresse, Vue}},
        {"trace", "[FICHIER [DEBUT FIN] [banque] [tout]]",
         "écrit chaque instruction exécutée (registres, états T) dans FICHIER, boucles repliées sauf avec tout ; "
         "trace arret ferme le fichier",
         &TConsoleDebogueur::CmdTrace, {Fichier, Adresse, Adresse, Vue, Texte}},
        {"historique", "[N]", "les N dernières instructions exécutées avec leurs registres (20 par défaut, 100000 au plus)",
         &TConsoleDebogueur::CmdHistorique, {Nombre}},
        {"profil", "[[routines] [N] | ACTION]",
         "profileur : les N adresses les plus coûteuses, ou par routine (appels, états T exclusifs et inclusifs) ; "
         "ACTION : marche, arret, raz, csv FICHIER",
         &TConsoleDebogueur::CmdProfil, {Texte, Nombre}},
        {"couverture", "[ACTION | lcov FICHIER [banque]]",
         "octets exécutés, lus, écrits ; lcov : fichier de couverture par ligne de la carte des sources ; "
         "ACTION : marche, arret, raz",
         &TConsoleDebogueur::CmdCouverture, {Texte, Fichier, Vue}},
        {"qui", "ADR [banque]", "la dernière instruction qui a écrit l'octet ADR, et quand (n° d'instruction)",
         &TConsoleDebogueur::CmdQui, {Adresse, Vue}},
        {"aide", "", "liste des commandes", &TConsoleDebogueur::CmdAide},
    };
    return table;
}

// On its own virtual host this console is a client of the logic's Suivi for its whole life, and a
// run message only sets FCourseDemandee, so Court runs the emulation itself.
TConsoleDebogueur::TConsoleDebogueur(TPosteVirtuel& poste)
    : FPoste(poste), FHoteVirtuel(&poste.HoteVirtuel), FHorloge(&poste.HoteVirtuel), D(poste.Debogueur()),
      M(poste.Machine()) {
    D.Suivi.AjouteClient();
    FPoste.SurDemandeLancement = [this] { FCourseDemandee = true; };
    // The console starts with the processor stopped; the new state is both set and signalled.
    if (M.EtatCPU != CPUStop) {
        M.ChangeEtatCPU(CPUStop);
        M.SignaleEtatDuCPU(CPUStop);
    }
    // Delivers the messages already queued on the virtual host before the first command.
    Pompe();
}

TConsoleDebogueur::TConsoleDebogueur(TPoste& poste, THorlogeMachine* horloge)
    : FPoste(poste), FHorloge(horloge), D(poste.Debogueur()), M(poste.Machine()) {
    // Beside the window the debugger's user is the window while it shows
    // (TCPUForm), not this pane, which lives as long as the main window.
    // The run message still starts the main window's loop, with the budget
    // of the command that asked for it.
    FPoste.SurDemandeLancement = [this] { LanceDepuisLaFenetre(); };
    // The logic's previous run hook is kept and still called after the flag is set; the destructor
    // puts it back.
    FDemandeCourseAvant = D.DemandeCourse;
    D.DemandeCourse = [this] {
        FCourseDemandee = true;
        if (FDemandeCourseAvant) FDemandeCourseAvant();
    };
    FPoste.AjouteObservateur(this);
}

// Undoes whichever constructor ran: the Suivi client on the virtual host, the run hook and the
// observer beside the window. The run callback captures this, so it is cleared in both cases.
TConsoleDebogueur::~TConsoleDebogueur() {
    if (!PresDeLaFenetre()) D.Suivi.RetireClient();
    FPoste.SurDemandeLancement = nullptr;
    if (PresDeLaFenetre()) {
        D.DemandeCourse = FDemandeCourseAvant;
        FPoste.RetireObservateur(this);
    }
}

void TConsoleDebogueur::Pompe() {
    if (FHoteVirtuel) FHoteVirtuel->Pompe(); // beside the window, its message loop delivers
}

void TConsoleDebogueur::LanceDepuisLaFenetre() {
    // The budget left by Court serves one run and is reset to UINT64_MAX, so a run started by the
    // window's own buttons keeps no limit from an earlier command.
    const uint64_t budget = std::exchange(FBudgetFenetre, UINT64_MAX);
    if (std::exchange(FAvaleLancement, false)) return; // raz keeps the processor stopped
    FPoste.LanceBoucle(budget);
}

void TConsoleDebogueur::Arret(const TRapportArret& rapport) {
    // Only a stop awaited after a console run is reported; a DejaEnCours report leaves the wait in
    // place. The text goes through SurSortieDifferee because the command that started the run has
    // already returned.
    if (!FAttendArret || rapport.Cause == TCauseArret::DejaEnCours) return;
    FAttendArret = false;
    if (SurSortieDifferee) SurSortieDifferee(TexteRapport(rapport));
}

// The only commands accepted while the processor runs or a stop is awaited; reg may still be
// refused by the logic when it changes a register.
bool TConsoleDebogueur::PermiseEnCourse(const TCommandeConsole& c) {
    for (const char* nom : {"etat", "aide", "pause", "raz", "reg"})
        if (std::string_view(c.Nom) == nom) return true;
    return false;
}

bool TConsoleDebogueur::Execute(const std::string& ligne, std::vector<std::string>& sortie) {
    FSortie = &sortie;
    TArgumentsConsole mots;
    // Splits on blanks with no quoting: "  pa  2010 " gives pa and 2010; no empty word is stored.
    for (size_t i = 0; i < ligne.size();) {
        while (i < ligne.size() && EstBlanc(ligne[i])) ++i;
        const size_t debut = i;
        while (i < ligne.size() && !EstBlanc(ligne[i])) ++i;
        if (i > debut) mots.emplace_back(ligne, debut, i - debut);
    }
    // A first word beginning with # or ; makes the line a comment: it succeeds with no output.
    if (!mots.empty() && (mots[0][0] == '#' || mots[0][0] == ';')) return true;
    return ExecuteMots(std::move(mots), sortie);
}

bool TConsoleDebogueur::ExecuteMots(TArgumentsConsole mots, std::vector<std::string>& sortie) {
    // FSortie points at sortie, so the handlers' lines land in the caller's vector.
    FSortie = &sortie;
    if (mots.empty() || mots[0].empty()) return true;
    FCommande = nullptr;
    // The loop does not stop at a match, so with two equal names the later entry would win.
    for (const TCommandeConsole& c : Table())
        if (EgalSansCasse(mots[0], c.Nom)) FCommande = &c;
    if (!FCommande) return Erreur("commande inconnue « " + mots[0] + " » (aide donne la liste)");
    mots.erase(mots.begin());
    // Refused while the processor runs, the main loop is active or a console run's stop is still
    // awaited, unless PermiseEnCourse allows the command.
    if ((M.EtatCPU == CPURun || M.BoucleActive || FAttendArret) && !PermiseEnCourse(*FCommande))
        return Erreur(std::string(FCommande->Nom) + " : impossible, le processeur tourne (pause l'arrête)");
    // Cleared so that only a run asked for by this command's handler makes Court start a run.
    FCourseDemandee = false;
    const bool ok = (this->*(FCommande->Gestionnaire))(mots);
    // Messages posted by the handler are delivered before returning, on the virtual host only.
    Pompe();
    return ok;
}

// A refusal quotes the line's own bytes: a NUL or a control byte among them
// is written \xHH, so that the whole of it shows on a terminal.
bool TConsoleDebogueur::Erreur(const std::string& message) {
    Ecrit(TexteVisible(message));
    return false;
}

bool TConsoleDebogueur::Malforme() {
    // The usage comes from the table: jusqua gives "jusqua : paramètres incorrects (jusqua ADR)",
    // and a command without parameters shows its name alone. FCommande must be set, as ExecuteMots
    // does.
    std::string attendu = FCommande->Nom;
    if (*FCommande->Parametres) attendu += std::string(" ") + FCommande->Parametres;
    return Erreur(std::string(FCommande->Nom) + " : paramètres incorrects (" + attendu + ")");
}

std::string TexteHorsLimites(TGenreParametre genre, const std::string& mot) {
    // Octet gets the byte range, any other kind the address range.
    return (genre == TGenreParametre::Octet ? "octet hors limites (00H à FFH) : " : "adresse hors limites (0000H à FFFFH) : ") +
           mot;
}

// Two failures are told apart: a word that is not hexadecimal is malformed, a hexadecimal word
// above limite is out of range (1FFFF as an address). Each writes its own message, so callers only
// return false on nullopt.
std::optional<uint32_t> TConsoleDebogueur::LitBorne(const std::string& mot, TGenreParametre genre, uint32_t limite) {
    if (!EstHexa(mot)) {
        Malforme();
        return std::nullopt;
    }
    const auto v = LitHexa(mot, limite);
    if (!v) {
        Erreur(std::string(FCommande->Nom) + " : " + TexteHorsLimites(genre, mot));
        return std::nullopt;
    }
    return uint32_t(*v);
}

std::optional<uint16_t> TConsoleDebogueur::LitAdresse(const std::string& mot) {
    const auto v = LitBorne(mot, TGenreParametre::Adresse, 0xFFFF);
    if (!v) return std::nullopt;
    return uint16_t(*v);
}

std::optional<uint8_t> TConsoleDebogueur::LitOctet(const std::string& mot) {
    const auto v = LitBorne(mot, TGenreParametre::Octet, 0xFF);
    if (!v) return std::nullopt;
    return uint8_t(*v);
}

bool TConsoleDebogueur::Refuse(int refus) {
    // Aucun means go on and returns true; any other refusal writes its reason with the processor's
    // state and returns false.
    if (TRefus(refus) == TRefus::Aucun) return true;
    return Erreur(std::string(FCommande->Nom) + " : impossible, " + TexteRefus(TRefus(refus), M.EtatCPU));
}

void TConsoleDebogueur::Court(uint64_t budget) {
    Pompe(); // the run message of the command
    // The run message is delivered first; only when it set FCourseDemandee is there a run to make.
    if (!FCourseDemandee) return;
    FCourseDemandee = false;
    if (PresDeLaFenetre()) {
        // The message loop runs it; its report comes with the stop.
        FBudgetFenetre = budget;
        FAttendArret = true;
        return;
    }
    // On the virtual host the run is synchronous; DemandeArret points at the interrupt flag while
    // it runs, so Ctrl+C can stop it, and is reset once it returns.
    M.DemandeArret = FInterruption;
    const TRapportArret r = M.LanceEmulation(budget);
    M.DemandeArret = nullptr;
    FCourseDemandee = false; // asked again while it ran: already honoured
    // A Ctrl+C that came as the run stopped on its own is spent with it.
    if (PrendInterruption() && r.Cause == TCauseArret::Pause)
        Ecrit(TexteRapportArret(CauseInterruption, r.Adresse));
    else
        Ecrit(TexteRapport(r));
}

bool TConsoleDebogueur::PrendInterruption() {
    // Reports a pending interrupt once: the flag is cleared as it is read. False when no flag was
    // given.
    if (!FInterruption || !*FInterruption) return false;
    *FInterruption = 0;
    return true;
}

bool TConsoleDebogueur::LitBudget(const TArgumentsConsole& a, uint64_t& budget) {
    // At most one word: none keeps the caller's default, a decimal above zero replaces it, and 0,
    // a non-number or two words are malformed; lance 500 runs at most 500 instructions.
    if (a.size() > 1) return false;
    if (a.empty()) return true;
    const auto n = LitDecimal(a[0], UINT64_MAX, true);
    if (!n || *n == 0) return false;
    budget = *n;
    return true;
}

bool TConsoleDebogueur::CmdReg(const TArgumentsConsole& a) {
    // With no word it lists the registers and flags; with R=VALEUR it changes one register first,
    // then lists them.
    if (a.size() > 1) return Malforme();
    if (a.size() == 1) {
        const size_t eg = a[0].find('=');
        if (eg == std::string::npos) return Malforme();
        const auto r = RegistreNomme(std::string_view(a[0]).substr(0, eg));
        const std::string valeur = a[0].substr(eg + 1);
        if (!r || valeur.empty() || ValeurHexa(valeur[0]) < 0) return Malforme();
        // Checked against the register's width: for a width of 1 the limit is 100H, so 100 is
        // refused; for a width of 2 it is 10000H, so FFFF fits.
        if (ValeurRegistre(valeur, false) >= (LargeurRegistre(*r) == 2 ? 0x10000u : 0x100u))
            return Erreur("reg : valeur trop grande pour " + std::string(NomRegistre(*r)) + " : " + valeur);
        const TRefus refus = D.PeutExecuter();
        if (refus != TRefus::Aucun) return Refuse(int(refus));
        // ChangeTexteRegistre reads the text in the logic's current base, so hexadecimal is forced
        // for the call and the user's choice restored after.
        const bool decimal = D.Decimal;
        D.Decimal = false; // the console's values are hexadecimal
        D.ChangeTexteRegistre(*r, valeur);
        D.Decimal = decimal;
    }
    Ecrit(LigneRegistresDrapeaux(LitRegistres(M)));
    return true;
}

bool TConsoleDebogueur::CmdPas(const TArgumentsConsole& a) {
    uint64_t n = 1;
    if (!LitBudget(a, n)) return Malforme();
    uint64_t faits = 0;
    // One step at a time, so an interrupt is checked before each instruction.
    while (faits < n) {
        if (PrendInterruption()) {
            Ecrit(TexteRapportArret(CauseInterruption, M.RegPC));
            return true;
        }
        const TRefus refus = D.Pas();
        if (refus != TRefus::Aucun) {
            // A refusal on the first step is reported as such; a later one ends the loop and the
            // report counts the steps done: pas 5 refused at the third step reports 2.
            if (faits == 0) return Refuse(int(refus));
            break;
        }
        ++faits;
    }
    const bool halte = M.EtatCPU == CPUHalt;
    Ecrit(TexteRapportArret({halte ? TCauseArret::Halte : TCauseArret::Budget, M.RegPC, faits}));
    return true;
}

bool TConsoleDebogueur::CmdPasse(const TArgumentsConsole& a) {
    if (!a.empty()) return Malforme();
    const uint64_t avant = M.NbInstructions;
    // Stepping over a CALL can become a run: the run message then goes to Court with the default
    // budget; otherwise the report counts the instructions executed since before the step.
    const TRefus refus = D.PasseAuDessus();
    if (refus != TRefus::Aucun) return Refuse(int(refus));
    Pompe();
    if (FCourseDemandee) {
        Court(BudgetParDefaut);
        return true;
    }
    const bool halte = M.EtatCPU == CPUHalt;
    Ecrit(TexteRapportArret({halte ? TCauseArret::Halte : TCauseArret::Budget, M.RegPC, M.NbInstructions - avant}));
    return true;
}

bool TConsoleDebogueur::CmdJusqua(const TArgumentsConsole& a) {
    if (a.size() != 1) return Malforme();
    const auto adr = LitAdresse(a[0]);
    if (!adr) return false;
    // jusqua, lance and sort share one pattern: the logic sets up and asks for a run, Court makes
    // it.
    const TRefus refus = D.JusquA(*adr);
    if (refus != TRefus::Aucun) return Refuse(int(refus));
    Court(BudgetParDefaut);
    return true;
}

bool TConsoleDebogueur::CmdLance(const TArgumentsConsole& a) {
    uint64_t budget = BudgetParDefaut;
    if (!LitBudget(a, budget)) return Malforme();
    const TRefus refus = D.Lance();
    if (refus != TRefus::Aucun) return Refuse(int(refus));
    Court(budget);
    return true;
}

bool TConsoleDebogueur::CmdRaz(const TArgumentsConsole& a) {
    if (!a.empty()) return Malforme();
    // The reset posts the run message unless the processor runs.
    if (PresDeLaFenetre() && M.EtatCPU != CPURun) FAvaleLancement = true;
    // A stop awaited from a run before the reset is no longer reported.
    FAttendArret = false;
    D.Raz();
    Pompe();
    // The window's reset starts the machine; the console keeps it stopped
    // on the first instruction, to be run by lance.
    FCourseDemandee = false;
    M.ChangeEtatCPU(CPUStop);
    M.SignaleEtatDuCPU(CPUStop);
    Ecrit(Format("raz : processeur arrêté en %.4XH", unsigned(M.RegPC)));
    return true;
}

bool TConsoleDebogueur::CmdInt(const TArgumentsConsole& a) {
    if (!a.empty()) return Malforme();
    D.Int();
    Ecrit("int : demande d'interruption en attente");
    return true;
}

bool TConsoleDebogueur::CmdEtat(const TArgumentsConsole& a) {
    // The only accepted word is t, in any case.
    if (a.size() > 1 || (a.size() == 1 && !EgalSansCasse(a[0], "t"))) return Malforme();
    Ecrit(M.EtatCPU == CPURun ? "RUN" : M.EtatCPU == CPUStop ? "STOP" : "HLT");
    if (!a.empty()) Ecrit(D.TexteEtatsT());
    return true;
}

bool TConsoleDebogueur::CmdSort(const TArgumentsConsole& a) {
    if (!a.empty()) return Malforme();
    const TRefus refus = D.Sort();
    if (refus != TRefus::Aucun) return Refuse(int(refus));
    Court(BudgetParDefaut);
    return true;
}

bool TConsoleDebogueur::CmdPause(const TArgumentsConsole& a) {
    if (!a.empty()) return Malforme();
    const TRefus refus = D.Pause();
    if (refus != TRefus::Aucun) return Refuse(int(refus));
    Ecrit(Format("pause : processeur arrêté en %.4XH", unsigned(M.RegPC)));
    return true;
}

bool TConsoleDebogueur::CmdPa(const TArgumentsConsole& a) {
    // Exactly one word adds a plain breakpoint; any other count, none or a condition, goes to
    // CmdPaEtendu.
    if (a.size() != 1) return CmdPaEtendu(a);
    const auto adr = LitAdresse(a[0]);
    if (!adr) return false;
    const bool ajoute = AjoutePtArret(M.TblPtArret, *adr);
    // The listing is rebuilt only when a breakpoint was actually added.
    if (ajoute) D.ReDasmDebug();
    Ecrit(Format(ajoute ? "pa : point d'arrêt en %.4XH" : "pa : point d'arrêt déjà en %.4XH", unsigned(*adr)));
    return true;
}

bool TConsoleDebogueur::CmdPaMoins(const TArgumentsConsole& a) {
    if (a.size() != 1) return Malforme();
    const auto adr = LitAdresse(a[0]);
    if (!adr) return false;
    const bool retire = RetirePtArret(M.TblPtArret, *adr);
    if (retire) D.ReDasmDebug();
    Ecrit(Format(retire ? "pa- : point d'arrêt retiré de %.4XH" : "pa- : pas de point d'arrêt en %.4XH",
                 unsigned(*adr)));
    return true;
}

bool TConsoleDebogueur::CmdDasm(const TArgumentsConsole& a) {
    if (a.size() > 2) return Malforme();
    int32_t debut = M.RegPC;
    if (!a.empty()) {
        const auto d = LitAdresse(a[0]);
        if (!d) return false;
        debut = *d;
    }
    // The default end is 511 bytes after the start, clamped: from PC=FF00H the end is FFFFH;
    // int32_t keeps the sum from wrapping.
    int32_t fin = std::min(debut + 511, 0xFFFF);
    if (a.size() == 2) {
        const auto f = LitAdresse(a[1]);
        if (!f) return false;
        // An end before the start is malformed rather than swapped.
        if (*f < debut) return Malforme();
        fin = *f;
    }
    // Goes through the logic's own listing, so the lines read as in the CPU window.
    D.ListeDasm(debut, fin);
    for (const TLigneListing& l : D.Lignes()) Ecrit(l.Texte);
    return true;
}

bool TConsoleDebogueur::CmdAide(const TArgumentsConsole& a) {
    if (!a.empty()) return Malforme();
    // Two passes: the first finds each column's width in characters (the widest plus two blanks),
    // the second writes one padded line per command.
    int nom = 0, parametres = 0; // the widest of each column, then two blanks
    for (const TCommandeConsole& c : Table()) {
        nom = std::max(nom, int(NbCaracteres(c.Nom)) + 2);
        parametres = std::max(parametres, int(NbCaracteres(c.Parametres)) + 2);
    }
    for (const TCommandeConsole& c : Table()) Ecrit(Format("%-*s%-*s%s", nom, c.Nom, parametres, c.Parametres, c.Aide));
    return true;
}
