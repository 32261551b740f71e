/*
 * Three Qt dialogs for the debugger's stops: one adds a breakpoint with an optional condition, one
 * adds a watchpoint over an address range, and one lists both kinds with right-click menus. The
 * list dialog creates the two add dialogs once and reopens them, then rebuilds its lists through
 * MajListe. Breakpoints change through TInspection and conditions and watchpoints through
 * D.Sondes. Every breakpoint change is followed by ReDasmDebug. Messages and the condition prompt
 * go through stored callables, Message and DemandeCondition.
 */
#include "debugger/PtArrForm.h"
#include "debugger/ControlesQt.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include "debugger/Debogueur.h"
#include "debugger/EditAdresseQt.h"
#include "debugger/GestionSymboles.h"
#include "core/Texte.h"
#include "debugger/PointsArret.h"

namespace {

// This is a modal box with only an OK button. The dialogs reach it through their Message member.
void MessageSimple(QWidget* parent, const QString& texte) {
    QMessageBox::information(parent, QStringLiteral("EmulZorv"), texte, QMessageBox::Ok);
}

// Buttons get a fixed 75x25 size at the given position, to match the fixed-size dialogs.
QPushButton* Bouton(QWidget* parent, const QString& texte, int x, int y) {
    auto* b = new QPushButton(texte, parent);
    b->setGeometry(x, y, 75, 25);
    return b;
}

// The policy is set to CustomContextMenu so that customContextMenuRequested fires and the dialog
// can pop its own menu.
QTreeWidget* Liste(QWidget* parent, const QStringList& colonnes) {
    auto* l = new QTreeWidget(parent);
    l->setHeaderLabels(colonnes);
    l->setRootIsDecorated(false);
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    return l;
}

// The current item can stay set after its selection is cleared, so a row counts only if it is also
// selected; otherwise -1.
int LigneChoisie(const QTreeWidget* l) {
    QTreeWidgetItem* item = l->currentItem();
    return item && item->isSelected() ? l->indexOfTopLevelItem(item) : -1;
}

} // namespace

// --- Add a breakpoint ------------------------------------------------------------------

TNouvPtArrForm::TNouvPtArrForm(TDebogueur& debogueur, QWidget* parent) : QDialog(parent), D(debogueur) {
    setWindowTitle(QStringLiteral("Ajout d'un point d'arr\u00eat"));
    setFixedSize(380, 160);
    Etiquette(this, QStringLiteral("Adresse hexad\u00e9cimale du point d'arr\u00eat"), 16, 16);
    // SetIntervalle(false) keeps the editor to one address, read back through Adr1.
    EdtAdr = new TEditAdresse(this, &D);
    EdtAdr->SetIntervalle(false);
    EdtAdr->SetGauche(16);
    EdtAdr->SetHaut(35);
    EdtAdr->SetLargeur(120);
    EdtAdr->SetActif(true);
    // Confirming an address in the editor adds the breakpoint at once, through the same path as
    // OK, but leaves the dialog open. SurAjout lets the list follow.
    EdtAdr->SetOnAdrChange([this] { AjoutePtArret(); });
    Etiquette(this, QStringLiteral("Condition (facultative, ex. A = 3 AND [2000H] <> 0)"), 16, 66);
    EditCondition = new QLineEdit(this);
    EditCondition->setGeometry(16, 84, 348, 22);
    BtnOK = Bouton(this, QStringLiteral("OK"), 208, 122);
    BtnAnnuler = Bouton(this, QStringLiteral("Annuler"), 289, 122);
    BtnOK->setDefault(true);
    // The dialog closes only when AjoutePtArret succeeds, so a rejected condition keeps the typed
    // text for correction.
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        if (AjoutePtArret()) accept();
    });
    connect(BtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    Message = [this](const QString& t) { MessageSimple(this, t); };
}

void TNouvPtArrForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Focus goes to the address editor each time the dialog appears.
    EdtAdr->SetFocus();
}

bool TNouvPtArrForm::AjoutePtArret() {
    // EvaluerAdresses must run first so that Adr1 reflects the text now in the editor.
    EdtAdr->EvaluerAdresses();
    // Out-of-range values are pinned rather than refused; for example, -5 becomes 0000H.
    const uint16_t a = uint16_t(std::clamp<int32_t>(EdtAdr->Adr1(), 0, 0xFFFF));
    const std::string condition = EditCondition->text().toStdString();
    // A blank condition means "none". Any other condition is checked before anything is added, so
    // a bad condition leaves no new breakpoint behind.
    if (!SansBlancs(condition).empty()) {
        if (auto erreur = D.Sondes.VerifieCondition(condition)) {
            Message(QString::fromStdString(*erreur));
            return false;
        }
    }
    const bool ajoute = TInspection(D).AjoutePtArret(a);
    // The condition is set even when the breakpoint already existed, so this dialog can also
    // change an existing breakpoint's condition.
    if (!SansBlancs(condition).empty()) D.Sondes.PoseCondition(a, condition);
    // Redisassembly and the SurAjout notice happen only when a breakpoint was new or a condition
    // was set.
    if (ajoute || !SansBlancs(condition).empty()) {
        D.ReDasmDebug();
        if (SurAjout) SurAjout();
    }
    return true;
}

// --- Add a watchpoint --------------------------------------------------------------------

TNouvSurvForm::TNouvSurvForm(TDebogueur& debogueur, QWidget* parent) : QDialog(parent), D(debogueur) {
    setWindowTitle(QStringLiteral("Ajout d'un point de surveillance"));
    setFixedSize(340, 230);
    // This builds the two identical single-address editors, differing only in their top position.
    const auto entree = [this](int haut) {
        auto* e = new TEditAdresse(this, &D);
        e->SetIntervalle(false);
        e->SetGauche(16);
        e->SetHaut(haut);
        e->SetLargeur(120);
        e->SetActif(true);
        return e;
    };
    Etiquette(this, QStringLiteral("D\u00e9but (adresse hexad\u00e9cimale)"), 16, 16);
    EdtDebut = entree(35);
    Etiquette(this, QStringLiteral("Fin (facultative : un seul octet sinon)"), 16, 64);
    EdtFin = entree(83);
    Etiquette(this, QStringLiteral("Acc\u00e8s"), 16, 114);
    CBAcces = new QComboBox(this);
    CBAcces->setGeometry(16, 132, 150, 24);
    // The item order must match the acces table used in AjouteSurveillance.
    CBAcces->addItems({QStringLiteral("\u00c9criture"), QStringLiteral("Lecture"),
                       QStringLiteral("Lecture et \u00e9criture")});
    Etiquette(this, QStringLiteral("M\u00e9moire"), 176, 114);
    CBMemoire = new QComboBox(this);
    CBMemoire->setGeometry(176, 132, 150, 24);
    // The item order must match the TVueMemoire values that AjouteSurveillance casts from the
    // index.
    CBMemoire->addItems({QStringLiteral("Adresses du CPU"), QStringLiteral("Banque logiciel"),
                         QStringLiteral("Banque data")});
    BtnOK = Bouton(this, QStringLiteral("OK"), 170, 192);
    BtnAnnuler = Bouton(this, QStringLiteral("Annuler"), 251, 192);
    BtnOK->setDefault(true);
    // Watchpoint input is never refused here, so OK always closes the dialog.
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        AjouteSurveillance();
        accept();
    });
    connect(BtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

void TNouvSurvForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    EdtDebut->SetFocus();
}

void TNouvSurvForm::AjouteSurveillance() {
    EdtDebut->EvaluerAdresses();
    EdtFin->EvaluerAdresses();
    TPointSurv p;
    p.Debut = uint16_t(std::clamp<int32_t>(EdtDebut->Adr1(), 0, 0xFFFF));
    const bool finVide = SansBlancs(EdtFin->Texte()).empty();
    // An empty end, or one below the start, gives a one-byte range; for example, start 2000H with
    // end 1FFFH gives 2000H-2000H.
    p.Fin = finVide || EdtFin->Adr1() < p.Debut ? p.Debut : uint16_t(EdtFin->Adr1());
    const uint8_t acces[] = {asEcriture, asLecture, asLes2};
    // The clamp keeps the index inside the table even when the combo reports -1 (no current item).
    p.Acces = acces[std::clamp(CBAcces->currentIndex(), 0, 2)];
    p.Vue = TVueMemoire(std::clamp(CBMemoire->currentIndex(), 0, 2));
    D.Sondes.AjouteSurveillance(p);
}

// --- List --------------------------------------------------------------------------------

TPtArrForm::TPtArrForm(TDebogueur& debogueur, QWidget* parent) : QDialog(parent), D(debogueur) {
    setWindowTitle(QStringLiteral("Points d'arr\u00eat"));
    setFixedSize(420, 470);
    LabelPtArr = Etiquette(this, QStringLiteral("Points d'arr\u00eat (clic droit pour afficher le menu)"), 12, 10);
    // Column 0 shows the address text, but the address used for removal is stored separately in
    // Qt::UserRole.
    LVPtArr = Liste(this, {QStringLiteral("Adresse Hexa."), QStringLiteral("Symbole"), QStringLiteral("Condition")});
    LVPtArr->setGeometry(12, 30, 396, 230);
    LVPtArr->setColumnWidth(0, 90);
    LVPtArr->setColumnWidth(1, 120);
    auto* groupe = new QGroupBox(QStringLiteral("Points de surveillance (clic droit pour afficher le menu)"), this);
    groupe->setGeometry(12, 270, 396, 150);
    LVSurv = Liste(groupe, {QStringLiteral("D\u00e9but"), QStringLiteral("Fin"), QStringLiteral("Acc\u00e8s"),
                            QStringLiteral("M\u00e9moire")});
    LVSurv->setGeometry(8, 22, 380, 100);
    LabelDeclenchement = new QLabel(groupe);
    LabelDeclenchement->setGeometry(8, 126, 380, 18);
    LVSurv->setColumnWidth(0, 70);
    LVSurv->setColumnWidth(1, 70);
    LVSurv->setColumnWidth(2, 110);
    BtnOK = Bouton(this, QStringLiteral("OK"), 252, 432);
    BtnAnnuler = Bouton(this, QStringLiteral("Annuler"), 333, 432);
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);

    MenuPtArr = new QMenu(this);
    MIAjouter = MenuPtArr->addAction(QStringLiteral("Ajouter un point d'arr\u00eat"));
    MISupprimer = MenuPtArr->addAction(QStringLiteral("Supprimer le point d'arr\u00eat"));
    MICondition = MenuPtArr->addAction(QStringLiteral("Condition du point d'arr\u00eat\u2026"));
    MenuSurv = new QMenu(this);
    MIAjouterSurv = MenuSurv->addAction(QStringLiteral("Ajouter un point de surveillance"));
    MISupprimerSurv = MenuSurv->addAction(QStringLiteral("Supprimer le point de surveillance"));
    // Both add dialogs are created once as children and reused, so the address editor keeps its
    // last value between openings.
    NouvPtArrForm = new TNouvPtArrForm(D, this);
    // SurAjout covers additions made from the address editor while the add dialog is still open.
    NouvPtArrForm->SurAjout = [this] { MajListe(); };
    NouvSurvForm = new TNouvSurvForm(D, this);

    connect(LVPtArr, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { MenuPtArr->popup(LVPtArr->viewport()->mapToGlobal(p)); });
    connect(LVSurv, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { MenuSurv->popup(LVSurv->viewport()->mapToGlobal(p)); });
    connect(MIAjouter, &QAction::triggered, this, [this] {
        // The condition is cleared so that a new breakpoint does not inherit the previous one's
        // condition.
        NouvPtArrForm->EditCondition->clear();
        NouvPtArrForm->exec();
        // The list is rebuilt whether the dialog was accepted or cancelled, since the address
        // editor may already have added a breakpoint.
        MajListe();
    });
    connect(MISupprimer, &QAction::triggered, this, [this] { Supprime(); });
    connect(MICondition, &QAction::triggered, this, [this] { ChangeCondition(); });
    connect(MIAjouterSurv, &QAction::triggered, this, [this] {
        NouvSurvForm->exec();
        MajListe();
    });
    connect(MISupprimerSurv, &QAction::triggered, this, [this] { SupprimeSurveillance(); });
    Message = [this](const QString& t) { MessageSimple(this, t); };
    // Returns false on Cancel and leaves texte untouched; on OK, texte is replaced in place.
    DemandeCondition = [this](QString& texte) {
        // As wide as the add dialog's entry, so a whole condition shows.
        QInputDialog boite(this);
        boite.setWindowTitle(QStringLiteral("Condition du point d'arr\u00eat"));
        boite.setLabelText(QStringLiteral("Condition (vide : aucune)"));
        boite.setTextValue(texte);
        boite.resize(NouvPtArrForm->EditCondition->width() + 32, boite.sizeHint().height());
        if (boite.exec() != QDialog::Accepted) return false;
        texte = boite.textValue();
        return true;
    };
}

bool TPtArrForm::event(QEvent* e) {
    // Refreshing on activation or show keeps the lists in step with breakpoints changed elsewhere
    // while this dialog was in the background.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) MajListe();
    return QDialog::event(e);
}

void TPtArrForm::MajListe() {
    // D.Sondes is pruned before the rows are rebuilt, so stale conditions are not listed.
    D.Sondes.OublieSansPtArret();
    LVPtArr->clear();
    for (const TLignePtArret& l : LignesPtArret(TInspection(D).TablePtArret(), D.Symboles, D.Sondes)) {
        auto* item = new QTreeWidgetItem({QString::fromStdString(l.Texte), QString::fromStdString(l.Symbole),
                                          QString::fromStdString(l.Condition)});
        // The address is kept as data so that Supprime and ChangeCondition do not have to parse
        // the displayed text.
        item->setData(0, Qt::UserRole, int(l.Adresse));
        LVPtArr->addTopLevelItem(item);
    }
    LVSurv->clear();
    const QString memoires[] = {QStringLiteral("CPU"), QStringLiteral("logiciel"), QStringLiteral("data")};
    // The table is indexed by p.Acces & 3: bit 1 is read, bit 2 is write, 3 is both, and 0 shows
    // nothing.
    const QString acces[] = {QString(), QStringLiteral("lecture"), QStringLiteral("\u00e9criture"),
                             QStringLiteral("lecture, \u00e9criture")};
    const auto& d = D.Sondes.Declenchement();
    // The label shows the last trigger while D.Sondes still holds one, and is emptied otherwise.
    LabelDeclenchement->setText(d ? QString::fromStdString("Dernier arr\u00eat : " + TexteDeclenchement(*d)) : QString());
    for (const TPointSurv& p : D.Sondes.Surveillances())
        LVSurv->addTopLevelItem(new QTreeWidgetItem(
            {QString::asprintf("%.4XH", unsigned(p.Debut)), QString::asprintf("%.4XH", unsigned(p.Fin)),
             acces[p.Acces & 3], memoires[int(p.Vue)]}));
}

void TPtArrForm::Supprime() {
    const int ligne = LigneChoisie(LVPtArr);
    if (ligne < 0) return;
    const uint16_t a = uint16_t(LVPtArr->topLevelItem(ligne)->data(0, Qt::UserRole).toInt());
    TInspection(D).RetirePtArret(a);
    // Only this row is removed, with no full MajListe, so the other rows keep their order and
    // selection.
    delete LVPtArr->takeTopLevelItem(ligne);
    D.ReDasmDebug();
}

void TPtArrForm::ChangeCondition() {
    const int ligne = LigneChoisie(LVPtArr);
    if (ligne < 0) return;
    const uint16_t a = uint16_t(LVPtArr->topLevelItem(ligne)->data(0, Qt::UserRole).toInt());
    QString texte = QString::fromStdString(D.Sondes.Condition(a));
    // Cancel keeps the current condition. Accepting empty text passes "" to PoseCondition, which
    // the prompt's label presents as no condition.
    if (!DemandeCondition(texte)) return;
    // A rejected condition is reported, and the list is left as it was.
    if (auto erreur = D.Sondes.PoseCondition(a, texte.toStdString())) {
        Message(QString::fromStdString(*erreur));
        return;
    }
    MajListe();
}

void TPtArrForm::SupprimeSurveillance() {
    const int ligne = LigneChoisie(LVSurv);
    if (ligne < 0) return;
    // The row index is used as the watchpoint's position, so it relies on LVSurv listing
    // Surveillances in order, as MajListe builds it.
    D.Sondes.RetireSurveillanceNo(size_t(ligne));
    MajListe();
}
