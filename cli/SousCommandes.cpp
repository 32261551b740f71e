/*
 * Holds the table of zorv's subcommands, each row giving its name, its one-line help and the
 * function it runs. The usage printer walks the same rows, so the list and the help cannot drift
 * apart.
 */
#include "cli/Commandes.h"

const std::vector<TSousCommande>& SousCommandes() {
    static const std::vector<TSousCommande> table = {
        {"asm", "assemble un source 8085 en image binaire", CommandeAsm},
        {"dasm", "désassemble une image binaire", CommandeDasm},
        {"run", "fait tourner la machine sans fenêtre", CommandeRun},
        {"debug", "fait tourner la machine sous les commandes du débogueur", CommandeDebug},
        {"dap", "serveur Debug Adapter pour déboguer depuis un éditeur", CommandeDap},
        {"disk", "crée, formate, liste, vérifie, exporte et importe des images disquette", CommandeDisk},
        {"state", "ce que contient un état enregistré", CommandeState},
        {"test", "rejoue les sessions enregistrées d'un dossier et vérifie leurs résultats", CommandeTest},
    };
    return table;
}

void UsageZorv(FILE* f) {
    std::fputs("usage : zorv <commande> [options]\n", f);
    // %-5s pads each name to five columns so the help texts line up; every name in the table fits
    // in five.
    for (const TSousCommande& c : SousCommandes()) std::fprintf(f, "  %-5s %s\n", c.Nom, c.Aide);
    std::fputs("zorv <commande> --help donne les options de chaque commande ;\n"
               "zorv --version donne la version du programme.\n",
               f);
}
