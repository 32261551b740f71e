// The CPU window's "Code", "Variables", "Pile" and "Conversions" buttons and
// the windows they open.
#include <QPushButton>

#include "debugger/CPUForm.h"
#include "debugger/ConvertForm.h"
#include "debugger/DasmForm.h"
#include "debugger/StackForm.h"
#include "debugger/VarForm.h"

// The Variables, Pile and Conversions windows are created once and reused. The Code button builds
// a new disassembly window on each click. Conversions opens modally through exec, while montre
// shows the other windows non-modally and brings them to the front.
void TCPUForm::CreeFenetresAuxiliaires() {
    VarForm = new TVarForm(D, this);
    StackForm = new TStackForm(D, this);
    ConvertForm = new TConvertForm(this);
    auto montre = [](QWidget* w) {
        w->show();
        w->raise();
        w->activateWindow();
    };
    SuitFenetre(VarForm, TGenreFenetre::Variables);
    SuitFenetre(ConvertForm, TGenreFenetre::Conversions);
    SuitFenetre(StackForm, TGenreFenetre::Pile);
    connect(BtnAffCode, &QPushButton::clicked, this, [this, montre] {
        auto* w = new TDasmForm(D, this);
        SuitFenetre(w, TGenreFenetre::Code);
        montre(w);
    });
    connect(BtnAffVar, &QPushButton::clicked, this, [this, montre] { montre(VarForm); });
    connect(BtnAffPile, &QPushButton::clicked, this, [this, montre] { montre(StackForm); });
    connect(BtnHexFloat, &QPushButton::clicked, this, [this] { ConvertForm->exec(); });
}

void TCPUForm::ActiveBoutonsFenetres(bool actif) {
    // Données, Points arrêt and Symboles are enabled separately, in AfficheControles.
    for (QPushButton* b : {BtnAffCode, BtnAffVar, BtnAffPile, BtnHexFloat}) b->setEnabled(actif);
}
