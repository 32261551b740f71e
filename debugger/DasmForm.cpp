/*
 * Shows a disassembly listing for an address range in its own Qt window, with three radio buttons
 * choosing the memory view and a legend for the coverage colours. The widgets only display: the
 * range entry, the chosen view and the listed lines all live in FFenetre, which the constructor
 * links to the address entry and hands a SurMaj callback that runs Affiche. Affiche rebuilds the
 * list only when FFenetre's generation number has moved, then brings the enabled state, background
 * colour, checked button and entry text into line with FFenetre. The last step of Affiche
 * recolours each row by its accesses. Window activation is passed to FFenetre.Activation, closing
 * calls Ferme, and the destructor clears SurMaj so no callback reaches a deleted form.
 */
#include "debugger/DasmForm.h"
#include "debugger/ControlesQt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "debugger/EditAdresseQt.h"
#include "debugger/SuiviQt.h"
#include "debugger/VuesSuivi.h"

namespace {

// The starting size. The window may shrink to a height of 200, but never below the starting width.
constexpr int Largeur = 400, Hauteur = 420;
// Height kept free under the radio buttons only while the coverage legend is visible.
constexpr int HauteurLegende = 22;

} // namespace

// WA_DeleteOnClose makes Qt delete the form once it is closed, so the destructor runs then.
TDasmForm::TDasmForm(TDebogueur& d, QWidget* parent) : QWidget(parent, Qt::Window), FFenetre(d) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Affichage de code"));
    resize(Largeur, Hauteur);
    setMinimumSize(Largeur, 200);
    Etiquette(this, QStringLiteral("Adresses s\u00e9par\u00e9es par un espace"), 16, 14);
    EditAdresse = new TEditAdresse(this, &d);
    EditAdresse->SetGauche(16);
    EditAdresse->SetHaut(34);
    EditAdresse->SetLargeur(284);
    // The entry's input object is tied to FFenetre before the entry takes FFenetre's text and
    // active state. From then on, each edit asks FFenetre to redo the code.
    FFenetre.LieSaisie(EditAdresse->Saisie());
    EditAdresse->SetTexte(FFenetre.Saisie().Texte());
    EditAdresse->SetActif(FFenetre.Actif());
    EditAdresse->SetOnEditChange([this] { FFenetre.MajCode(); });
    Etiquette(this, QStringLiteral("Code d\u00e9sassembl\u00e9"), 16, 64);
    LBCode = new QListWidget(this);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(11);
    LBCode->setFont(f);
    LBCode->setUniformItemSizes(true);
    LBCode->setAutoFillBackground(true);
    RBCPU = new QRadioButton(QStringLiteral("M\u00e9moire vue du CPU"), this);
    RBLogiciel = new QRadioButton(QStringLiteral("Banque logiciel"), this);
    RBData = new QRadioButton(QStringLiteral("Banque data"), this);
    auto* groupe = new QButtonGroup(this);
    // Same order as the button list below. The i++ in the capture gives each button its own view:
    // RBCPU shows CPU, RBLogiciel shows Banque0 and RBData shows Banque1.
    const TVueMemoire choix[] = {TVueMemoire::CPU, TVueMemoire::Banque0, TVueMemoire::Banque1};
    int i = 0;
    for (QRadioButton* b : {RBCPU, RBLogiciel, RBData}) {
        groupe->addButton(b);
        connect(b, &QRadioButton::clicked, this, [this, c = choix[i++]] { FFenetre.Choisit(c); });
    }
    RBCPU->setChecked(true);
    // Assigned after every other widget exists. PlaceControles returns while this is null, so an
    // early Resize or Show cannot lay out half-built controls.
    LabelLegende = LegendeCouverture(this, false);
    // Set before the first Affiche, so later changes made in FFenetre repaint this form.
    FFenetre.SurMaj = [this] { Affiche(); };
    Affiche();
}

TDasmForm::~TDasmForm() { FFenetre.SurMaj = nullptr; }

bool TDasmForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FFenetre.Activation();
    // Geometry is computed by hand, so it is redone on every resize and when the window is first
    // shown.
    if (e->type() == QEvent::Resize || e->type() == QEvent::Show) PlaceControles();
    return QWidget::event(e);
}

void TDasmForm::PlaceControles() {
    if (!LabelLegende) return;
    // With the default height of 420 and the legend shown, bas is 420 - 34 - 22 = 364. The list
    // then runs from y 84 to 358, the buttons sit at 364 and the legend sits at 392.
    const int legende = LabelLegende->isVisibleTo(this) ? HauteurLegende : 0;
    const int bas = height() - 34 - legende;
    LBCode->setGeometry(16, 84, width() - 32, bas - 84 - 6);
    RBCPU->setGeometry(16, bas, 150, 24);
    RBLogiciel->setGeometry(172, bas, 116, 24);
    RBData->setGeometry(292, bas, 100, 24);
    LabelLegende->setGeometry(16, bas + 28, width() - 32, HauteurLegende - 2);
}

// The lines on the colour of their accesses, the legend under the choices.
void TDasmForm::AfficheCouverture() {
    // Row i takes the colour of acces[i]. Rows past the end of acces, or whose access has no
    // colour, get an empty brush. A brush is written only when it differs from the current one.
    const std::vector<uint8_t> acces = FFenetre.AccesLignes();
    for (int i = 0; i < LBCode->count(); ++i) {
        const auto c = size_t(i) < acces.size() ? CouleurCouverture(acces[size_t(i)]) : std::nullopt;
        const QBrush fond = c ? QBrush(CouleurQt(*c)) : QBrush();
        if (LBCode->item(i)->background() != fond) LBCode->item(i)->setBackground(fond);
    }
    // The legend follows CouleursCouverture(). The controls are placed again only when its
    // visibility flips, because the list height depends on it.
    const bool montre = FFenetre.CouleursCouverture();
    if (LabelLegende->isVisibleTo(this) != montre) {
        LabelLegende->setVisible(montre);
        PlaceControles();
    }
}

void TDasmForm::closeEvent(QCloseEvent* e) {
    FFenetre.Ferme();
    QWidget::closeEvent(e);
}

void TDasmForm::Affiche() {
    // The list is refilled only for a new generation, with repaints off during the refill. Each
    // item keeps its address under Qt::UserRole, and the first row is selected.
    if (FGeneration != FFenetre.Generation()) {
        FGeneration = FFenetre.Generation();
        LBCode->setUpdatesEnabled(false);
        LBCode->clear();
        for (const TLigneListing& l : FFenetre.Lignes()) {
            auto* item = new QListWidgetItem(QString::fromStdString(l.Texte));
            item->setData(Qt::UserRole, int(l.Adresse));
            LBCode->addItem(item);
        }
        LBCode->setUpdatesEnabled(true);
        if (LBCode->count()) LBCode->setCurrentRow(0);
    }
    const bool actif = FFenetre.Actif();
    if (EditAdresse->Actif() != actif) EditAdresse->SetActif(actif);
    LBCode->setEnabled(actif);
    const auto c = FFenetre.Couleur();
    // Without a colour from FFenetre, the list uses the palette's button colour. The colour is set
    // for all three groups so a disabled list keeps the same background.
    const QColor fond = c ? QColor(c->R, c->G, c->B) : QApplication::palette().color(QPalette::Button);
    QPalette p = LBCode->palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(g, QPalette::Base, fond);
    LBCode->setPalette(p);
    const bool utilisables = FFenetre.ChoixUtilisables();
    // The checked button follows FFenetre.Choix(), so a view chosen elsewhere shows here. It is
    // only changed when it is not already checked.
    QRadioButton* coche = FFenetre.Choix() == TVueMemoire::Banque1   ? RBData
                          : FFenetre.Choix() == TVueMemoire::Banque0 ? RBLogiciel
                                                                     : RBCPU;
    if (!coche->isChecked()) coche->setChecked(true);
    // While the processor runs (0x405 with 0) the choices wait with the list.
    for (QRadioButton* b : {RBCPU, RBLogiciel, RBData}) b->setEnabled(utilisables && actif);
    // A range given by the program (the history's double click) shows in the entry.
    if (EditAdresse->Edit()->text().toStdString() != FFenetre.Saisie().Texte())
        EditAdresse->SetTexte(FFenetre.Saisie().Texte());
    // Runs last because it colours the rows that may have just been rebuilt.
    AfficheCouverture();
}
