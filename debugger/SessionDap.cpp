/*
 * A Debug Adapter Protocol session: it takes framed bytes from the front end, checks each JSON
 * request and dispatches it to a handler. It sends responses and events numbered by FSeq. Setup
 * runs initialize, then launch or attach, then configurationDone, and only once both
 * launch-or-attach and configurationDone are done does Demarre start the machine. Runs are console
 * commands: continue goes through Poursuit in slices, and steps go through Course. Stops come back
 * through the observer callback Arret, and Conclut turns the stored report into a stopped or
 * exited event. The flags FCourse, FAttendArret, FRelance, FPauseDemandee and FDansCommande carry
 * the run's state between these calls.
 */
#include "debugger/SessionDap.h"

#include <filesystem>
#include <utility>

#include "config/Poste.h"
#include "core/Fichiers.h"
#include "core/Texte.h"
#include "debugger/Assembleur.h"
#include "debugger/Console.h"
#include "debugger/Debogueur.h"
#include "debugger/GestionSymboles.h"
#include "debugger/PointsArret.h"
#include "debugger/Sondes.h"

// F supplies the station, the console, the transport and the wake-up used for continuing runs.
TSessionDap::TSessionDap(IFrontalDap& frontal) : F(frontal) {}

TSessionDap::~TSessionDap() {
    // The session unregisters only if it registered and the station still exists.
    if (FObservateur && F.Poste()) F.Poste()->RetireObservateur(this);
}

// These accessors dereference the station and console unchecked, so callers reach them only after
// Pret() or once a machine exists.
TPoste& TSessionDap::P() { return *F.Poste(); }
TMachine& TSessionDap::M() { return F.Poste()->Machine(); }
TDebogueur& TSessionDap::D() { return F.Poste()->Debogueur(); }
TConsoleDebogueur& TSessionDap::C() { return *F.Console(); }

// --- Wire ------------------------------------------------------------------------------

void TSessionDap::EnvoieJson(const TJsonDap& j) {
    // Texts from the machine (memory, file names) may hold bytes that are
    // not UTF-8: they are replaced rather than refused.
    F.Envoie(TrameDap(j.dump(-1, ' ', false, TJsonDap::error_handler_t::replace)));
}

void TSessionDap::Reponse(const TJsonDap& requete, const TJsonDap& corps) {
    // Every message sent takes the next FSeq. request_seq echoes the request's seq, or 0 if it has
    // none.
    TJsonDap j{{"seq", FSeq++}, {"type", "response"}, {"request_seq", requete.value("seq", int64_t(0))},
               {"success", true}, {"command", requete.value("command", std::string())}};
    // An empty body is left out rather than sent as null.
    if (!corps.empty()) j["body"] = corps;
    EnvoieJson(j);
}

void TSessionDap::Refus(const TJsonDap& requete, const std::string& message) {
    // Refus may get a malformed or empty request, so seq and command are read only when they have
    // the right types.
    int64_t seq = 0;
    std::string commande;
    if (requete.is_object()) {
        if (const auto s = requete.find("seq"); s != requete.end() && s->is_number_integer()) seq = s->get<int64_t>();
        if (const auto c = requete.find("command"); c != requete.end() && c->is_string()) commande = c->get<std::string>();
    }
    // The error body repeats the message, with showUser false.
    EnvoieJson({{"seq", FSeq++}, {"type", "response"}, {"request_seq", seq}, {"success", false},
                {"command", commande}, {"message", message},
                {"body", {{"error", {{"id", 1}, {"format", message}, {"showUser", false}}}}}});
}

void TSessionDap::Evenement(const std::string& nom, const TJsonDap& corps) {
    TJsonDap j{{"seq", FSeq++}, {"type", "event"}, {"event", nom}};
    if (!corps.empty()) j["body"] = corps;
    EnvoieJson(j);
}

void TSessionDap::Sortie(const std::string& texte, const char* categorie) {
    // Each output event ends with a newline, so successive lines stay separate in the client's
    // console.
    Evenement("output", {{"category", categorie}, {"output", texte + "\n"}});
}

void TSessionDap::Recoit(const char* octets, size_t n) {
    // Bytes can arrive in any split, so one call may complete zero, one or several frames.
    FLecteur.Ajoute(octets, n);
    // After a disconnect, frames still buffered are ignored.
    while (!FFinie) {
        auto t = FLecteur.Suivante();
        if (!t) break;
        if (!t->Erreur.empty())
            Refus(TJsonDap(), "trame incorrecte : " + t->Erreur);
        else
            Traite(t->Corps);
    }
}

void TSessionDap::Traite(const std::string& corps) {
    // Parsing without exceptions marks bad JSON as discarded instead of throwing.
    const TJsonDap j = TJsonDap::parse(corps, nullptr, false);
    if (j.is_discarded()) return Refus(TJsonDap(), "JSON incorrect");
    if (!j.is_object()) return Refus(TJsonDap(), "message incorrect : un objet JSON est attendu");
    const auto type = j.find("type");
    const auto commande = j.find("command");
    const auto seq = j.find("seq");
    // Checks run in order (type, command, seq), so each refusal names the first thing missing.
    if (type == j.end() || !type->is_string() || *type != "request")
        return Refus(j, "message incorrect : seul le type « request » est attendu");
    if (commande == j.end() || !commande->is_string()) return Refus(j, "requête sans « command »");
    if (seq == j.end() || !seq->is_number_integer()) return Refus(j, "requête sans « seq » entier");
    Requete(j);
}

void TSessionDap::Requete(const TJsonDap& r) {
    using TGestion = void (TSessionDap::*)(const TJsonDap&, TChampsDap&);
    // Those that need the machine come after "attach".
    static const std::pair<const char*, TGestion> table[] = {
        {"initialize", &TSessionDap::Initialise},
        {"launch", &TSessionDap::Lance},
        {"attach", &TSessionDap::Attache},
        {"configurationDone", &TSessionDap::ConfigurationFaite},
        {"setBreakpoints", &TSessionDap::PointsSource},
        {"setInstructionBreakpoints", &TSessionDap::PointsInstruction},
        {"dataBreakpointInfo", &TSessionDap::InfoDonnees},
        {"setDataBreakpoints", &TSessionDap::PointsDonnees},
        {"threads", &TSessionDap::Fils},
        {"stackTrace", &TSessionDap::Pile},
        {"scopes", &TSessionDap::Portees},
        {"variables", &TSessionDap::Variables},
        {"setVariable", &TSessionDap::ChangeVariable},
        {"evaluate", &TSessionDap::Evalue},
        {"disassemble", &TSessionDap::Desassemble},
        {"readMemory", &TSessionDap::LitMemoire},
        {"writeMemory", &TSessionDap::EcritMemoire},
        {"pause", &TSessionDap::Pause},
        {"restart", &TSessionDap::Redemarre},
    };
    // Traite has already checked that command is a string.
    const std::string commande = r["command"].get<std::string>();
    const TJsonDap vide = TJsonDap::object();
    const auto i = r.find("arguments");
    // Missing arguments act as an empty object. TChampsDap reports type errors through Ok and
    // Erreur after each read.
    TChampsDap a(i == r.end() ? vide : *i);
    if (!a.Ok()) return Refus(r, a.Erreur());
    // No exception filters are offered, so this request always gets an empty list.
    if (commande == "setExceptionBreakpoints") return Reponse(r, {{"breakpoints", TJsonDap::array()}});
    if (commande == "disconnect" || commande == "terminate") return Termine(r, a, commande == "disconnect");
    const std::pair<const char*, TCourse> courses[] = {
        {"continue", TCourse::Continue}, {"next", TCourse::Pas},   {"stepIn", TCourse::Pas},
        {"stepOut", TCourse::Pas},       {"stepBack", TCourse::Arriere}, {"reverseContinue", TCourse::Arriere}};
    // The entries run in parallel with courses. For example, stepOut becomes the console line
    // "sort"; continue has no line, because Poursuit builds its own.
    const char* lignes[] = {nullptr, "passe", "pas", "sort", "recule-passe", "recule-jusqua"};
    for (size_t k = 0; k < std::size(courses); ++k) {
        if (commande != courses[k].first) continue;
        if (!Pret()) return Refus(r, commande + " : aucune machine (launch ou attach d'abord)");
        // Going backwards needs the station's history; without it, the request is refused before
        // anything runs.
        if (courses[k].second == TCourse::Arriere && !P().Retour())
            return Refus(r, commande + " : l'historique de la machine est éteint");
        // threadId is only checked for type and range, since there is a single thread, id 1.
        a.Entier("threadId", 0, INT32_MAX);
        if (!a.Ok()) return Refus(r, a.Erreur());
        return Course(r, lignes[k] ? lignes[k] : "", courses[k].second);
    }
    for (const auto& [nom, gestion] : table) {
        if (commande != nom) continue;
        // These four requests are the only ones allowed before a machine exists.
        const bool avant = commande == "initialize" || commande == "launch" || commande == "attach" ||
                           commande == "configurationDone";
        if (!avant && !Pret()) return Refus(r, commande + " : aucune machine (launch ou attach d'abord)");
        return (this->*gestion)(r, a);
    }
    Refus(r, "requête inconnue : « " + TexteVisible(commande) + " »");
}

// --- Start and end ------------------------------------------------------------------------

TJsonDap TSessionDap::Capacites() const {
    // With a live station and console, the real history state is used; otherwise it is what the
    // front end expects to have.
    const bool retour = F.Poste() && F.Console() ? F.Poste()->Retour() != nullptr : F.RetourPrevu();
    return {{"supportsConfigurationDoneRequest", true},
            {"supportsConditionalBreakpoints", true},
            {"supportsHitConditionalBreakpoints", true},
            {"supportsLogPoints", true},
            {"supportsInstructionBreakpoints", true},
            {"supportsDataBreakpoints", true},
            {"supportsSetVariable", true},
            {"supportsEvaluateForHovers", true},
            {"supportsDisassembleRequest", true},
            {"supportsReadMemoryRequest", true},
            {"supportsWriteMemoryRequest", true},
            {"supportsRestartRequest", true},
            {"supportsTerminateRequest", true},
            {"supportsStepBack", retour},
            {"exceptionBreakpointFilters", TJsonDap::array()}};
}

void TSessionDap::Initialise(const TJsonDap& r, TChampsDap& a) {
    a.Texte("adapterID");
    a.Texte("clientID");
    a.Booleen("linesStartAt1");
    if (!a.Ok()) return Refus(r, a.Erreur());
    // The field checks come first, so a malformed repeat reports its field error rather than the
    // duplicate.
    if (FInitialise) return Refus(r, "initialize : la session est déjà initialisée");
    FInitialise = true;
    Reponse(r, Capacites());
}

void TSessionDap::Observe() {
    // Registering twice is avoided; Detache and the destructor rely on FObservateur to unregister
    // once.
    if (FObservateur) return;
    P().AjouteObservateur(this);
    FObservateur = true;
}

void TSessionDap::Lance(const TJsonDap& r, TChampsDap&) {
    TLancementDap l;
    std::string erreur;
    const auto i = r.find("arguments");
    if (!LitLancement(i == r.end() ? TJsonDap::object() : *i, l, erreur)) return Refus(r, "launch : " + erreur);
    if (FLance) return Refus(r, "launch : la session a déjà sa machine");
    // This is read before preparation, because Initialise announced supportsStepBack from the same
    // prediction. If the station turns out otherwise, a capabilities event corrects the client.
    const bool retourAnnonce = F.RetourPrevu();
    if (!F.PrepareLancement(l, erreur) || !ChargeProgramme(l, erreur)) return Refus(r, "launch : " + erreur);
    FLance = true;
    FArretEntree = l.ArretEntree;
    FLancement = l;
    Observe();
    Reponse(r);
    if ((P().Retour() != nullptr) != retourAnnonce)
        Evenement("capabilities", {{"capabilities", {{"supportsStepBack", P().Retour() != nullptr}}}});
    // The client may already have sent configurationDone, in which case the machine starts now;
    // otherwise ConfigurationFaite will start it.
    Evenement("initialized");
    if (FConfigure) Demarre();
}

void TSessionDap::Attache(const TJsonDap& r, TChampsDap& a) {
    a.Booleen("stopOnEntry");
    if (!a.Ok()) return Refus(r, "attach : " + a.Erreur());
    if (FLance) return Refus(r, "attach : la session a déjà sa machine");
    std::string erreur;
    // The front end binds the session to the machine already running; no program is loaded.
    if (!F.Attache(erreur)) return Refus(r, "attach : " + erreur);
    FLance = FAttache = true;
    Observe();
    Reponse(r);
    Evenement("initialized");
    if (FConfigure) Demarre();
}

void TSessionDap::ConfigurationFaite(const TJsonDap& r, TChampsDap&) {
    Reponse(r);
    // A repeated configurationDone is answered but does not start anything again.
    if (FConfigure) return;
    FConfigure = true;
    if (FLance) Demarre();
}

void TSessionDap::Demarre() {
    FDemarre = true;
    if (FAttache) {
        // An attached machine is left as it was: only a machine already stopped is reported as
        // stopped at entry.
        if (M().EtatCPU != CPURun && !M().BoucleActive) Arrete("entry");
        return;
    }
    if (FArretEntree) return Arrete("entry");
    // FRelance marks a continue that the next Poursuit will start, after F.Reveille.
    FCourse = TCourse::Continue;
    FRelance = true;
    F.Reveille();
}

bool TSessionDap::ChargeProgramme(const TLancementDap& l, std::string& erreur) {
    TMachine& m = M();
    TDebogueur& d = D();
    const std::filesystem::path chemin(l.Programme);
    std::string ext = chemin.extension().string();
    // The extension is lowered so that ".ASM" and ".asm" match alike.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::optional<uint16_t> entree;
    uint16_t origine = 0;
    // The TModificationHote object spans the whole load.
    const TModificationHote modification(m);
    if (ext == ".asm" || ext == ".s" || ext == ".a85") {
        if (const TLectureFichier g = GenreFichier(l.Programme); g != TLectureFichier::Ok) {
            erreur = MessageLecture(g, l.Programme);
            return false;
        }
        const TResultatAsm r = AssembleFichier(l.Programme);
        if (!r.Ok()) {
            erreur = "le source ne s'assemble pas :\n" + r.TexteErreurs();
            return false;
        }
        // An assembled source sits at its ORG, so a different loadAddress is refused rather than
        // moving the code.
        if (l.AdresseChargement && *l.AdresseChargement != r.Origine) {
            erreur = "loadAddress : un source se place à ses adresses ORG";
            return false;
        }
        ChargeEnRam(m, r, 0);
        d.CarteSource = CarteDe(r, chemin.filename().string());
        d.Symboles = r.Etiquettes();
        origine = r.Origine;
        entree = r.Entree;
    } else {
        std::vector<uint8_t> octets;
        // An image larger than 64 KiB is refused by the read limit.
        if (const TLectureFichier g = LitFichierEntier(l.Programme, octets, 0x10000); g != TLectureFichier::Ok) {
            erreur = MessageLecture(g, l.Programme);
            return false;
        }
        // An explicit map wins; otherwise a ".zdbg" file next to the image is used if one exists.
        std::string carte = l.Carte;
        if (carte.empty()) {
            std::filesystem::path voisin = chemin;
            voisin.replace_extension(".zdbg");
            std::error_code ec;
            if (std::filesystem::is_regular_file(voisin, ec)) carte = voisin.string();
        }
        if (!carte.empty()) {
            std::string pourquoi;
            d.Symboles.clear();
            if (!ChargeFichierSymboles(carte, d.Symboles, &d.CarteSource, &pourquoi)) {
                erreur = pourquoi.empty() ? MessageLecture(GenreFichier(carte), carte) : pourquoi;
                return false;
            }
            origine = d.CarteSource.Origine;
            entree = d.CarteSource.Entree;
        } else if (!l.AdresseChargement) {
            erreur = "loadAddress : adresse de chargement manquante (aucune carte .zdbg près de l'image)";
            return false;
        }
        const uint16_t adresse = l.AdresseChargement.value_or(origine);
        // For example, 100H bytes at FF80H reach 10080H, which is past 10000H, so the image is
        // refused.
        if (size_t(adresse) + octets.size() > 0x10000) {
            erreur = Format("l'image dépasse FFFFH si elle est chargée en %.4XH", unsigned(adresse));
            return false;
        }
        // The image is written into bank 0.
        for (size_t i = 0; i < octets.size(); ++i) m.WriteBank(uint16_t(adresse + i), 0, octets[i]);
        origine = adresse;
    }
    // PC comes from the pc argument, then from the entry point, then from the load origin.
    m.RegPC = l.PC.value_or(entree.value_or(origine));
    d.ReDasmDebug();
    d.AfficheRegistres();
    d.MajFenetres();
    return true;
}

void TSessionDap::Redemarre(const TJsonDap& r, TChampsDap&) {
    if (FAttache || !FLancement) return Refus(r, "restart : seule une machine lancée par launch redémarre");
    // Reloading under a running processor is refused; the client must pause first.
    if (FAttendArret || M().EtatCPU == CPURun) return Refus(r, "restart : impossible, le processeur tourne (pause l'arrête)");
    FRelance = false;
    FCourse = TCourse::Aucune;
    std::string erreur;
    if (!ChargeProgramme(*FLancement, erreur)) return Refus(r, "restart : " + erreur);
    // Hit counts restart from zero, as at the first launch.
    for (auto& [fichier, points] : FPoints)
        for (TPointSource& p : points) p.Atteint = 0;
    Reponse(r);
    // Restart counts as configured, so Demarre runs at once and honours stopOnEntry again.
    FConfigure = true;
    Demarre();
}

void TSessionDap::Detache() {
    FRelance = false;
    FCourse = TCourse::Aucune;
    // Without a machine, there are no breakpoints or watchpoints to take back.
    if (!Pret()) return;
    FPoints.clear();
    FPointsInstr.clear();
    // PoseTout applies the emptied maps after the session's breakpoint maps are cleared.
    PoseTout();
    // Only the watchpoints this session added are removed; others in Sondes stay.
    for (const auto& s : FSurveillances) D().Sondes.RetireSurveillance(s.first);
    FSurveillances.clear();
    if (FObservateur) P().RetireObservateur(this);
    FObservateur = false;
}

void TSessionDap::Termine(const TJsonDap& r, TChampsDap& a, bool deconnecte) {
    a.Booleen("restart");
    a.Booleen("terminateDebuggee");
    if (!a.Ok()) return Refus(r, a.Erreur());
    // A running processor is paused before the answer.
    if (Pret() && (FAttendArret || M().EtatCPU == CPURun)) Commande("pause");
    Reponse(r);
    // Only terminate sends exited and terminated, and only once per session.
    if (!deconnecte && !FTermineEnvoye) {
        FTermineEnvoye = true;
        Evenement("exited", {{"exitCode", 0}});
        Evenement("terminated");
    }
    if (deconnecte) {
        Detache();
        // FFinie ends the loop in Recoit, so frames after disconnect are not handled.
        FFinie = true;
        F.Fin();
    }
}

// --- Runs --------------------------------------------------------------------------------------

bool TSessionDap::Commande(const std::string& ligne, std::vector<std::string>* sortie) {
    std::vector<std::string> lignes;
    // While the flag is set, Arret only stores the report, since a synchronous stop is handled by
    // the caller after Execute returns.
    FDansCommande = true;
    const bool ok = C().Execute(ligne, lignes);
    FDansCommande = false;
    if (sortie)
        *sortie = std::move(lignes);
    return ok;
}

void TSessionDap::Course(const TJsonDap& r, const std::string& commande, TCourse genre) {
    if (FCourse != TCourse::Aucune || FAttendArret || M().EtatCPU == CPURun)
        return Refus(r, "impossible, le processeur tourne (pause l'arrête)");
    // Under the debugger, HLT with nothing to wake it is treated as the end of the program;
    // reverse runs may still leave it.
    if (M().EtatCPU == CPUHalt && genre != TCourse::Arriere) {
        // HLT with nothing to wake it under the debugger: the program's end.
        Reponse(r);
        Sortie(Format("le processeur est arrêté sur HLT en %.4XH : fin du programme", unsigned(M().MemPC)));
        if (!FTermineEnvoye) {
            FTermineEnvoye = true;
            Evenement("exited", {{"exitCode", 0}});
            Evenement("terminated");
        }
        return;
    }
    if (genre == TCourse::Continue) {
        // Continue is answered at once; the run itself goes in slices through Poursuit.
        Reponse(r, {{"allThreadsContinued", true}});
        FCourse = genre;
        FRelance = true;
        return Poursuit();
    }
    // The old report is dropped so that Conclut can tell whether this run produced a stop.
    FRapport.reset();
    FCourse = genre;
    std::vector<std::string> lignes;
    if (!Commande(commande, &lignes)) {
        FCourse = TCourse::Aucune;
        // The refusal carries the console's last line, or the command itself when there is no
        // output.
        return Refus(r, lignes.empty() ? commande : lignes.back());
    }
    Reponse(r);
    for (const std::string& l : lignes) Sortie(l);
    // The run goes on after Execute returns, so the stop is reported later from Arret.
    if (C().CourseEnAttente()) {
        FAttendArret = true;
        return;
    }
    Conclut();
}

void TSessionDap::Poursuit() {
    // FRelance is cleared here, so each wake-up starts at most one slice.
    if (!FRelance || !Pret()) return;
    FRelance = false;
    // A pause asked for between slices stops here instead of starting another slice.
    if (std::exchange(FPauseDemandee, false)) return Arrete("pause");
    FRapport.reset();
    FCourse = TCourse::Continue;
    std::vector<std::string> lignes;
    // Without a window, a run is bounded by F.Tranche() instructions. The resulting Budget stop
    // makes Conclut ask for another slice, so requests keep flowing between slices.
    const std::string lance = F.Fenetre() ? "lance" : Format("lance %llu", (unsigned long long)F.Tranche());
    if (!Commande(lance, &lignes)) {
        FCourse = TCourse::Aucune;
        const std::string pourquoi = lignes.empty() ? "lance refusé" : lignes.back();
        Sortie(pourquoi, "stderr");
        return Arrete("pause", pourquoi);
    }
    if (C().CourseEnAttente()) {
        FAttendArret = true;
        return;
    }
    Conclut(); // the stopped event says what the console's report line would
}

void TSessionDap::Arret(const TRapportArret& rapport) {
    // A run that was already going produces no new stop.
    if (rapport.Cause == TCauseArret::DejaEnCours) return;
    FRapport = rapport;
    // Inside Commande, the caller concludes after Execute returns.
    if (FDansCommande) return;
    if (FAttendArret) {
        FAttendArret = false;
        // A step's report line is echoed to the client; a continue's stop event says enough.
        if (FCourse != TCourse::Continue) Sortie(C().TexteRapport(rapport));
        return Conclut();
    }
    // A run the window's user started and stopped.
    if (FAttache && FDemarre && FCourse == TCourse::Aucune) {
        FCourse = TCourse::Console;
        Conclut();
    }
}

void TSessionDap::EtatDuCPU(TEtatCPU etat) {
    // Only runs started from the window are announced, since the session's own runs were already
    // answered.
    if (etat == CPURun && FAttache && FDemarre && !FDansCommande && !FAttendArret && FCourse == TCourse::Aucune)
        Evenement("continued", {{"threadId", 1}, {"allThreadsContinued", true}});
}

void TSessionDap::Arrete(const std::string& raison, const std::string& description, const TJsonDap& ids) {
    FCourse = TCourse::Aucune;
    FRelance = false;
    FAttendArret = false;
    TJsonDap corps{{"reason", raison}, {"threadId", 1}, {"allThreadsStopped", true}};
    if (!description.empty()) {
        corps["description"] = description;
        corps["text"] = description;
    }
    // hitBreakpointIds is sent only when there are ids.
    if (ids.is_array() && !ids.empty()) corps["hitBreakpointIds"] = ids;
    Evenement("stopped", corps);
}

void TSessionDap::Conclut() {
    const TCourse genre = FCourse;
    // A pause asked for while waiting takes precedence over the report's cause.
    if (std::exchange(FPauseDemandee, false)) return Arrete("pause");
    // A reverse run, or a step that produced no report, ends on the machine's current state.
    if (genre == TCourse::Arriere || !FRapport) {
        if (M().EtatCPU == CPUHalt)
            return Arrete("exception", Format("HLT en %.4XH", unsigned(M().MemPC)));
        if (genre == TCourse::Arriere && EstPtArret(M().TblPtArret, M().RegPC)) return Arrete("breakpoint");
        return Arrete("step");
    }
    const TRapportArret r = *FRapport;
    switch (r.Cause) {
    case TCauseArret::Budget:
        // In a continue, an exhausted budget only ends one slice; the run goes on at the next
        // wake-up.
        if (genre == TCourse::Continue) {
            FRelance = true;
            return F.Reveille();
        }
        return Arrete("pause", "budget d'instructions épuisé");
    case TCauseArret::PointArret: {
        // When PasseOutre says so, the continue resumes instead of stopping at this breakpoint.
        if (genre == TCourse::Continue && PasseOutre(r.Adresse)) {
            FRelance = true;
            return F.Reveille();
        }
        const TPointSource* p = PointEn(r.Adresse);
        return Arrete("breakpoint", {}, p ? TJsonDap::array({p->Id}) : TJsonDap::array());
    }
    case TCauseArret::ArretTemporaire: return Arrete("step");
    case TCauseArret::PointSurveillance: {
        const auto& d = D().Sondes.Declenchement();
        if (!d) return Arrete("breakpoint");
        // A trigger with Sortie set is reported as a step instead of a data breakpoint.
        if (d->Sortie) return Arrete("step");
        return Arrete("data breakpoint", TexteDeclenchement(*d));
    }
    case TCauseArret::Pause: return Arrete("pause");
    case TCauseArret::Halte: return Arrete("exception", Format("HLT en %.4XH", unsigned(r.Adresse)));
    case TCauseArret::FinEmul:
    case TCauseArret::DejaEnCours: break;
    }
    // FinEmul ends the program, and exited and terminated are sent once.
    FCourse = TCourse::Aucune;
    if (!FTermineEnvoye) {
        FTermineEnvoye = true;
        Evenement("exited", {{"exitCode", 0}});
        Evenement("terminated");
    }
}

void TSessionDap::Pause(const TJsonDap& r, TChampsDap& a) {
    a.Entier("threadId", 0, INT32_MAX);
    if (!a.Ok()) return Refus(r, a.Erreur());
    Reponse(r);
    // If a slice was pending but had not started, cancelling it is enough to stop.
    if (FRelance) {
        FRelance = false;
        return Arrete("pause");
    }
    if (FAttendArret || M().EtatCPU == CPURun) {
        // The flag is set only when a stop is awaited, so that Conclut reports this stop as a
        // pause.
        FPauseDemandee = FAttendArret;
        Commande("pause");
        return;
    }
    Arrete("pause");
}
