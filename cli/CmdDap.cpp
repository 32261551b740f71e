// zorv dap: the debug adapter on standard input and output, over a headless
// machine made by the client's launch request (model, disks, images, the
// program and its line map). A continue runs in slices, standard input
// being looked at between two of them, so that pause and the other requests
// are heard while the machine runs.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <string>

#include "cli/Commandes.h"
#include "cli/ImprimanteRun.h"
#include "cli/Options.h"
#include "cli/OptionsRun.h"
#include "cli/PrepareMachine.h"
#include "config/Poste.h"
#include "debugger/Console.h"
#include "debugger/SessionDap.h"

namespace {

void LigneMachine(const std::string& texte) { AfficheUneLigne(texte); }

class TFrontalStandard : public IFrontalDap {
public:
    bool Coupe() const { return FCoupe; }

    void Envoie(const std::string& trame) override {
        size_t fait = 0;
        while (!FCoupe && fait < trame.size()) {
            const ssize_t n = write(STDOUT_FILENO, trame.data() + fait, trame.size() - fait);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) FCoupe = true; // the client is gone
            else fait += size_t(n);
        }
    }

    bool PrepareLancement(const TLancementDap& l, std::string& erreur) override {
        TOptionsRun o;
        if (l.Modele) {
            o.Modele = *l.Modele;
            o.ModeleDonne = true;
        }
        o.Rom = l.Rom;
        o.GenCar = l.GenCar;
        o.Prom = l.Prom;
        o.Disques = l.Disques;
        auto poste = std::make_unique<TPosteVirtuel>(GraineAleatoire());
        auto imprimante = std::make_unique<TImprimanteRun>();
        if (std::string e = PreparePoste(*poste, o, *imprimante, LigneMachine); !e.empty()) {
            erreur = e;
            return false;
        }
        if (!l.SansRetour) poste->ActiveRetour(poste->HoteVirtuel, uint64_t(poste->Parametres.HistoriqueMo) << 20);
        FConsole.reset(); // an earlier launch that failed: its console before its machine
        FPoste = std::move(poste);
        FImprimante = std::move(imprimante);
        FConsole = std::make_unique<TConsoleDebogueur>(*FPoste);
        return true;
    }

    bool Attache(std::string& erreur) override {
        erreur = "zorv dap n'a pas de machine déjà en marche : launch la crée (emulzorv --dap-port pour attach)";
        return false;
    }

    TPoste* Poste() override { return FPoste.get(); }
    TConsoleDebogueur* Console() override { return FConsole.get(); }
    bool RetourPrevu() const override { return true; }

    // The open print job ends with the session.
    void Ferme() {
        FConsole.reset();
        if (std::string erreur; FImprimante && !FImprimante->Termine(erreur) && !erreur.empty()) LigneMachine(erreur);
    }

private:
    // The console before the workstation it drives.
    std::unique_ptr<TPosteVirtuel> FPoste;
    std::unique_ptr<TImprimanteRun> FImprimante;
    std::unique_ptr<TConsoleDebogueur> FConsole;
    bool FCoupe = false;
};

int LitOptionsDap(int argc, char** argv) {
    TOptions t("dap", "usage : zorv dap\n",
               "Serveur du protocole Debug Adapter (DAP) sur l'entrée et la sortie standard, pour\n"
               "déboguer depuis un éditeur : la requête launch crée la machine sans fenêtre et y\n"
               "charge le programme (un source .asm assemblé avec sa carte, ou une image et son\n"
               ".zdbg). Voir docs/dap.md pour la configuration de l'éditeur.\n");
    t.Fin("Les messages de la machine vont sur la sortie d'erreur ; la sortie standard ne porte\n"
          "que le protocole.\nCode de sortie : 0 fin de session, 2 arguments incorrects.\n");
    return t.Analyse(argc, argv);
}

} // namespace

int CommandeDap(int argc, char** argv) {
    if (const int statut = LitOptionsDap(argc, argv); statut >= 0) return statut;
    std::signal(SIGPIPE, SIG_IGN);
    TFrontalStandard frontal;
    {
        TSessionDap session(frontal);
        char tampon[1 << 16];
        while (!session.Finie() && !frontal.Coupe()) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            const int n = poll(&p, 1, session.APoursuivre() ? 0 : -1);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) {
                session.Poursuit();
                continue;
            }
            const ssize_t lu = read(STDIN_FILENO, tampon, sizeof tampon);
            if (lu < 0 && errno == EINTR) continue;
            if (lu <= 0) break; // the client closed its end
            session.Recoit(tampon, size_t(lu));
        }
    }
    frontal.Ferme();
    return 0;
}
