/*
 * Turns the program's arguments into a TOptionsLigne, stopping at the first bad one with a French
 * message in Erreur and the options read so far. Each option with a value takes it either as the
 * next argument or after "=" in the same one. The three file options share one path through a
 * table whose entries point at the member they fill, so they are checked alike for a missing
 * value, an empty one, or a repeat.
 */
#include "ui/OptionsLigne.h"

namespace {

struct TOptionFichier {
    const char* Nom;
    // The member of TOptionsLigne the option fills; Quoi completes its error messages.
    std::string TOptionsLigne::*Champ;
    const char* Quoi; // "d'un fichier d'état"
};
constexpr TOptionFichier OptionsFichier[] = {
    {"--load-state", &TOptionsLigne::EtatACharger, "d'un fichier d'\u00e9tat"},
    {"--record", &TOptionsLigne::SessionAEnregistrer, "du fichier de la session"},
    {"--replay", &TOptionsLigne::SessionARejouer, "d'une session enregistr\u00e9e"},
};

} // namespace

TOptionsLigne LitOptionsLigne(const std::vector<std::string>& arguments) {
    TOptionsLigne o;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h") {
            o.Aide = true;
            continue;
        }
        if (a == "--dap-port" || a.rfind("--dap-port=", 0) == 0) {
            // "--dap-port" has 10 characters, so anything longer is the "=N" form, and substr(11)
            // skips the "=".
            const bool colle = a.size() > 10;
            if (!colle && i + 1 >= arguments.size()) {
                o.Erreur = "--dap-port attend un num\u00e9ro de port";
                return o;
            }
            const std::string v = colle ? a.substr(11) : arguments[++i];
            int port = 0;
            // A non-digit, or a value past 65535, sets 70000, which stays at 70000 through any
            // later digits: "8x" gives 8 then 70000, "123456" reaches 123450 and then 70000, both
            // refused below.
            for (char c : v) port = (c >= '0' && c <= '9' && port <= 65535) ? port * 10 + (c - '0') : 70000;
            if (v.empty() || port < 1 || port > 65535) {
                o.Erreur = "--dap-port : num\u00e9ro de port de 1 \u00e0 65535 attendu : " + v;
                return o;
            }
            o.PortDap = port;
            continue;
        }
        const TOptionFichier* option = nullptr;
        for (const TOptionFichier& f : OptionsFichier) {
            const std::string nom = f.Nom;
            // No break: the last match would win, but no two of the names can match one argument.
            if (a == nom || a.rfind(nom + "=", 0) == 0) option = &f;
        }
        if (!option) {
            o.Erreur = "argument inconnu : " + a;
            return o;
        }
        const std::string nom = option->Nom;
        std::string& valeur = o.*(option->Champ);
        // A non-empty field means the option came before, since an empty value is refused below.
        if (!valeur.empty()) {
            o.Erreur = nom + " est donn\u00e9 deux fois";
            return o;
        }
        const bool colle = a.size() > nom.size();
        if (!colle && i + 1 >= arguments.size()) {
            o.Erreur = nom + " attend le nom " + option->Quoi;
            return o;
        }
        valeur = colle ? a.substr(nom.size() + 1) : arguments[++i];
        if (valeur.empty()) {
            o.Erreur = nom + " attend le nom " + option->Quoi;
            return o;
        }
    }
    // Checked only after every argument has been read, and only when none of them returned early.
    if (!o.SessionAEnregistrer.empty() && !o.SessionARejouer.empty())
        o.Erreur = "--record et --replay ne se combinent pas";
    return o;
}

std::string UsageEmulZorv() {
    return "usage : emulzorv [--load-state FICHIER] [--record FICHIER | --replay FICHIER] [--dap-port N]\n"
           "  --load-state FICHIER  reprend l'\u00e9tat enregistr\u00e9 dans FICHIER (.zetat) une fois la machine "
           "d\u00e9marr\u00e9e\n"
           "  --record FICHIER      enregistre la session depuis le d\u00e9marrage (.zsession, \u00e9crit \u00e0 la "
           "fermeture)\n"
           "  --replay FICHIER      rejoue une session enregistr\u00e9e (.zsession)\n"
           "  --dap-port N          serveur Debug Adapter (DAP) sur 127.0.0.1:N, un client \u00e0 la fois\n"
           "  -h, --help            affiche cette aide\n";
}
