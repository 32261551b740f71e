/*
 * Builds the emulator settings dialog with fixed geometry and moves values between its controls
 * and a TReglagesEmulateur. The constructor lays out three radio groups, two combo boxes, eight
 * switch check boxes, the drive-type group and the history spin box. Each radio button's id in its
 * QButtonGroup is its list position, so button(position) and checkedId() use the same numbering as
 * the value. Montre fills the controls from the workstation and runs the dialog through the host.
 * Only on acceptance does it read the controls back and have the workstation apply them; a cancel
 * returns nullopt before anything is applied.
 */
#include "config/ParamsForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "ui/FenetreModale.h"
#include "config/Modeles.h"
#include "config/Parametres.h"
#include "config/Poste.h"
#include "ui/HoteQt.h"

namespace {

// Size given to FixeCadre; every rectangle below stays inside it, e.g. the OK button ends at 316 +
// 84 = 400 across and 334 + 30 = 364 down.
constexpr int LargeurClient = 408, HauteurClient = 372;
// Vertical step between two radio buttons of a column, also their height.
constexpr int HauteurLigne = 22;

QLabel* Libelle(QWidget* parent, const char* texte, const QRect& zone) {
    auto* l = new QLabel(QString::fromUtf8(texte), parent);
    l->setGeometry(zone);
    return l;
}

QComboBox* Liste(QWidget* parent, const QRect& zone) {
    auto* cb = new QComboBox(parent);
    cb->setGeometry(zone);
    cb->setEditable(false);
    return cb;
}

} // namespace

TFormParams::TFormParams(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("Param\u00e8tres de l'\u00e9mulateur"));
    FixeCadre(*this, LargeurClient, HauteurClient);
    // The last argument is the column count; the graphics planes use 2, so their four items sit
    // two per column.
    RGCoulTexte = GroupeRadios(" Couleur du texte ", CouleursTexte.data(), CouleursTexte.size(), BGCoulTexte,
                               QRect(8, 8, 192, 96), 1);
    RGPlansG = GroupeRadios(" Plans graphiques ", PlansGraphiques.data(), PlansGraphiques.size(), BGPlansG,
                            QRect(8, 110, 192, 64), 2);
    RGCoulGraph = GroupeRadios(" Couleur des graphiques ", CouleursGraphiques.data(), CouleursGraphiques.size(),
                               BGCoulGraph, QRect(208, 8, 192, 166), 1);
    Libelle(this, "Mode clavier", QRect(8, 182, 192, 18));
    CBClavier = Liste(this, QRect(8, 200, 192, 26));
    // The combo index is the position in ModesClavier, which is the numbering FormActivate sets
    // and Reglages reads back.
    for (const char* mode : ModesClavier) CBClavier->addItem(QString::fromUtf8(mode));
    Libelle(this, "Emulation de la RAM", QRect(208, 182, 192, 18));
    CBEmulRam = Liste(this, QRect(208, 200, 192, 26));
    // Index = model number, the same numbering LitReglagesEmulateur and AppliqueReglagesEmulateur
    // use for EmulRam.
    for (int modele = 0; modele < NbModeles; ++modele)
        CBEmulRam->addItem(QString::fromStdString(LibelleModele(modele)));
    // Every model stays visible in the drop-down without scrolling.
    CBEmulRam->setMaxVisibleItems(NbModeles);
    ConstruitSwitches();
    RGDsq12 = GroupeRadios(" Disquettes 1 et 2 ", TypesDisquettes.data(), TypesDisquettes.size(), BGDsq12,
                           QRect(8, 302, 192, 66), 1);
    ConstruitHistorique();
    BtnCancel = new QPushButton(QStringLiteral("Annuler"), this);
    BtnCancel->setGeometry(224, 334, 84, 30);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setGeometry(316, 334, 84, 30);
    // Enter in the dialog confirms, as a click on OK would.
    BtnOK->setDefault(true);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

// A titled group of exclusive radio buttons, filled column by column.
QGroupBox* TFormParams::GroupeRadios(const char* titre, const char* const* items, size_t n,
                                     QButtonGroup*& boutons, const QRect& zone, int colonnes) {
    auto* groupe = new QGroupBox(QString::fromUtf8(titre), this);
    groupe->setGeometry(zone);
    boutons = new QButtonGroup(groupe);
    boutons->setExclusive(true);
    // Items per column, rounded up: n = 4, colonnes = 2 gives (4 + 1) / 2 = 2, so item 3 lands in
    // column 1, row 1; with 3 items in one column, all three are in column 0.
    const int parColonne = int((n + size_t(colonnes) - 1) / size_t(colonnes));
    // Width of a column: for the 192-wide planes group, (192 - 16) / 2 = 88.
    const int largeur = (zone.width() - 16) / colonnes;
    for (size_t i = 0; i < n; ++i) {
        auto* rb = new QRadioButton(QString::fromUtf8(items[i]), groupe);
        const int colonne = int(i) / parColonne, ligne = int(i) % parColonne;
        rb->setGeometry(12 + colonne * largeur, 20 + ligne * HauteurLigne, largeur - 4, HauteurLigne);
        // The id is the item's index, so checkedId() returns the position, or -1 when no button is
        // checked.
        boutons->addButton(rb, int(i));
    }
    return groupe;
}

// Boxes CBD7 … CBD0 from left to right, each above its number.
void TFormParams::ConstruitSwitches() {
    GBSwitches = new QGroupBox(QStringLiteral(" Switches "), this);
    GBSwitches->setGeometry(8, 232, 392, 64);
    constexpr int Pas = 46, Marge = 26;
    // Counting down puts bit 7 leftmost: n = 7 sits at x = 26, n = 0 at 26 + 7 × 46 = 348.
    for (int n = 7; n >= 0; --n) {
        const int x = Marge + (7 - n) * Pas;
        auto* cb = new QCheckBox(GBSwitches);
        cb->setObjectName(QStringLiteral("CBD%1").arg(n));
        cb->setGeometry(x, 20, 20, 20);
        // Stored by bit number, not by screen order, so CBD[n] matches Switches[n].
        CBD[size_t(n)] = cb;
        auto* l = new QLabel(QString::number(n), GBSwitches);
        l->setGeometry(x - 2, 40, 20, 18);
        l->setAlignment(Qt::AlignHCenter);
    }
}

// The memory of the debugger's history, between the switches and the buttons.
void TFormParams::ConstruitHistorique() {
    auto* l = Libelle(this, "Historique", QRect(208, 304, 84, 24));
    SEHistorique = new QSpinBox(this);
    SEHistorique->setObjectName(QStringLiteral("SEHistorique"));
    SEHistorique->setGeometry(296, 302, 104, 26);
    // The same bounds AppliqueReglagesEmulateur accepts, so any value the spin box gives is
    // stored.
    SEHistorique->setRange(0, int(HistoriqueMaxMo));
    SEHistorique->setSuffix(QStringLiteral(" Mo"));
    // Shown in place of "0 Mo" at the minimum.
    SEHistorique->setSpecialValueText(QString::fromUtf8("éteint"));
    const QString aide = QString::fromUtf8("Mémoire de l'historique du débogueur (retour en arrière), "
                                           "en mégaoctets ; 0 l'éteint");
    SEHistorique->setToolTip(aide);
    l->setToolTip(aide);
    l->setBuddy(SEHistorique);
}

namespace {

// Checks the button whose id is `position`; a position of -1 (a field outside its list) finds no
// button and clears the group.
void Coche(QButtonGroup* groupe, int position) {
    if (QAbstractButton* b = groupe->button(position)) {
        b->setChecked(true);
        return;
    }
    // Nothing to select: every button off.
    groupe->setExclusive(false);
    for (QAbstractButton* b : groupe->buttons()) b->setChecked(false);
    groupe->setExclusive(true);
}

} // namespace

void TFormParams::FormActivate(const TReglagesEmulateur& r) {
    Coche(BGCoulTexte, r.CoulTexte);
    Coche(BGPlansG, r.PlansG);
    Coche(BGCoulGraph, r.CoulGraph);
    // An index of -1 leaves the combo empty; currentIndex then returns -1, which
    // AppliqueReglagesEmulateur ignores.
    CBClavier->setCurrentIndex(r.Clavier);
    CBEmulRam->setCurrentIndex(r.EmulRam);
    for (int n = 0; n < 8; ++n) CBD[size_t(n)]->setChecked(r.Switches[size_t(n)]);
    Coche(BGDsq12, r.Dsq12);
    SEHistorique->setValue(r.HistoriqueMo);
    BtnOK->setFocus();
}

TReglagesEmulateur TFormParams::Reglages() const {
    TReglagesEmulateur r;
    // -1 when nothing is checked, which leaves the matching machine field unchanged on apply.
    r.CoulTexte = BGCoulTexte->checkedId();
    r.PlansG = BGPlansG->checkedId();
    r.CoulGraph = BGCoulGraph->checkedId();
    r.Clavier = CBClavier->currentIndex();
    r.EmulRam = CBEmulRam->currentIndex();
    for (int n = 0; n < 8; ++n) r.Switches[size_t(n)] = CBD[size_t(n)]->isChecked();
    r.Dsq12 = BGDsq12->checkedId();
    r.HistoriqueMo = SEHistorique->value();
    return r;
}

std::optional<TEffetsEmulateur> TFormParams::Montre(TPoste& poste, THoteQt& hote) {
    FormActivate(poste.LitReglagesEmulateur());
    CentreSurParent(*this);
    // The workstation is left untouched unless the lambda reports that exec ended with Accepted.
    if (!hote.Modale([this] { return exec() == QDialog::Accepted; })) return std::nullopt;
    return poste.AppliqueReglagesEmulateur(Reglages());
}
