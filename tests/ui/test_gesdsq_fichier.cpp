// The disk manager's one-file commands and new images, offscreen: the import
// dialog's values and refusals, the size dialog, and the window's commands
// with their dialogs answered in the user's place.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>

#include "disks/GesDsqForm.h"
#include "disks/ImportFichierDlg.h"
#include "disks/NouvelleImageDlg.h"
#include "ui/MainForm.h"
#include "FenetreTest.h"

namespace fs = std::filesystem;

namespace {

// Drives the disk manager's single-file import and export and its new-image command offscreen. The
// first tests build TDlgImportFichier and TDlgNouvelleImage directly and set their fields, so a
// refusal shows in a label while result() stays unaccepted. The fixture then replaces the form's
// three hooks, ChoixFichier, DemandeImport and DemandeTaille, with lambdas. Each lambda records
// the request it gets and returns a queued answer, so a test sets choix, valeurs or taille before
// a command and checks demandes, offerts, tailles and boites after it. An empty choix queue
// answers like a cancelled file dialog.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The window's picture, for docs/ when ZORV_CAPTURES names a folder.
void Capture(QWidget* w, const char* nom) {
    const QString dossier = qEnvironmentVariable("ZORV_CAPTURES");
    // Files are written only when the variable is set, so normal runs leave no pictures behind;
    // grab() renders the widget without it being shown on screen.
    if (!dossier.isEmpty()) w->grab().save(dossier + "/" + nom);
}

// validate() may rewrite its text and position arguments, so it is given copies; Intermediate
// counts as accepted and only Invalid refuses, the same line a QLineEdit draws when filtering
// keys.
bool Accepte(QValidator* v, const QString& texte) {
    QString t = texte;
    int pos = 0;
    return v->validate(t, pos) != QValidator::Invalid;
}

} // namespace

TEST(DlgImportFichier, OffersTheDecodedNameAndRefusesWhatTheDiskCannotTake) {
    const QString chemin = "/donnees/notes de cours_00256_00000.txt";
    // ValeursImport splits the path's base name "notes de cours_00256_00000.txt" into the
    // uppercased name without extension, C1 256 and C2 0. The second argument feeds the sector
    // count in the genre label: 600 gives 3 sectors here, and 10 gives 1 below.
    TDlgImportFichier d(chemin, 600, ValeursImport(chemin.toStdString()), nullptr);
    Capture(&d, "import-fichier.png");
    EXPECT_EQ(d.windowTitle(), "Importer un fichier");
    EXPECT_EQ(d.EditNom->text(), "NOTES DE COURS");
    EXPECT_EQ(d.EditC1->text(), "256");
    EXPECT_EQ(d.EditC2->text(), "0");
    EXPECT_EQ(d.LabelGenre->text(), QString::fromUtf8("texte au nom long, cha\u00een\u00e9, 3 secteurs"));
    EXPECT_TRUE(d.LabelFichier->text().startsWith("Fichier : /donnees/"));
    // C1 and C2 are filtered key by key: digits only.
    EXPECT_FALSE(Accepte(const_cast<QValidator*>(d.EditC1->validator()), "12a"));
    EXPECT_FALSE(Accepte(const_cast<QValidator*>(d.EditC2->validator()), "-1"));

    // A name too long for C1 = 1: said under the fields, the dialog stays.
    d.EditC1->setText("1");
    // Changing C1 rewrites the genre label at once; with C1 = 1 this long name gets no genre, but
    // the refusal itself waits for OK.
    EXPECT_EQ(d.LabelGenre->text(), "");
    d.BtnOK->click();
    // A refused OK leaves the dialog open: result() is not Accepted and the reason goes to
    // LabelErreur.
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.LabelErreur->text().startsWith(QString::fromUtf8("Nom sur le disque trop long")))
        << d.LabelErreur->text().toStdString();
    d.EditNom->setText("util/notes");
    EXPECT_EQ(d.LabelErreur->text(), ""); // a change clears the refusal
    EXPECT_EQ(d.LabelGenre->text(), QString::fromUtf8("fichier cha\u00een\u00e9 du r\u00e9pertoire, 3 secteurs"));
    d.EditC1->clear();
    // An empty C1 gets past the digits-only validator but fails the range check at OK, so the
    // range message replaces the name message.
    d.BtnOK->click();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.LabelErreur->text(), QString::fromUtf8("C1 et C2 vont de 0 \u00e0 65\u202f535"));
    d.EditC1->setText("3");
    d.BtnOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Valeurs() reads the fields back as typed: the edited name keeps its lowercase and slash,
    // with C1 3 and C2 0.
    EXPECT_EQ(d.Valeurs(), (TFichierAImporter{"util/notes", 3, 0}));

    // A host name without the form: its base name, as a chained file.
    TDlgImportFichier autre("/x/data.bin", 10, ValeursImport("/x/data.bin"), nullptr);
    // Without the _C1_C2 suffix, the base name is uppercased with its extension dropped, and C1
    // and C2 default to 1 and 0.
    EXPECT_EQ(autre.Valeurs(), (TFichierAImporter{"DATA", 1, 0}));
    EXPECT_EQ(autre.LabelGenre->text(), QString::fromUtf8("fichier cha\u00een\u00e9, 1 secteur"));
}

TEST(DlgNouvelleImage, TheDrivesSizeFirstAndTheInsertOnlyWhereItFits) {
    // As the assertions show, the arguments are the default choice {1261568, true}, drive 10 and
    // that drive's own size, 1261568, so the third radio button starts checked.
    TDlgNouvelleImage d("/x/neuve.img", {1261568, true}, 10, 1261568, nullptr);
    EXPECT_EQ(d.windowTitle(), "Nouvelle image disque");
    QStringList libelles;
    for (QRadioButton* rb : d.RBTaille) libelles << rb->text();
    EXPECT_EQ(libelles, (QStringList{QString::fromUtf8("400 Ko (409\u202f600 octets)"),
                                     QString::fromUtf8("800 Ko (788\u202f480 octets)"),
                                     QString::fromUtf8("1.2 Mo (1\u202f261\u202f568 octets)")}));
    EXPECT_TRUE(d.RBTaille[2]->isChecked());
    EXPECT_EQ(d.CBInsere->text(), QString::fromUtf8("Ins\u00e9rer dans le lecteur 10"));
    EXPECT_TRUE(d.CBInsere->isEnabled());
    EXPECT_EQ(d.Choix(), (TChoixNouvelleImage{1261568, true}));
    // A size the drive does not take disables the insert box, and Choix() reports Insere false
    // even though the box stays checked.
    d.RBTaille[0]->setChecked(true); // drive 10 takes no 400 Ko image
    EXPECT_FALSE(d.CBInsere->isEnabled());
    EXPECT_EQ(d.Choix(), (TChoixNouvelleImage{409600, false}));
    // Going back to the drive's size enables the box again, and its checked state shows up once
    // more in Choix().
    d.RBTaille[2]->setChecked(true);
    EXPECT_EQ(d.Choix(), (TChoixNouvelleImage{1261568, true}));

    // Drive 0 with size 0 hides the insert box, and the checked radio button follows the 788480
    // given as the default.
    TDlgNouvelleImage sansLecteur("/x/neuve.img", {788480, false}, 0, 0, nullptr);
    EXPECT_TRUE(sansLecteur.RBTaille[1]->isChecked());
    EXPECT_TRUE(sansLecteur.CBInsere->isHidden());
    EXPECT_FALSE(sansLecteur.Choix().Insere);
}

namespace {

struct GesDsqFichier : TFenetreTest {
    std::vector<TDemandeChoix> demandes;
    // ChoixFichier pops these answers in order; a nullopt entry, or an empty queue, answers like a
    // cancelled dialog.
    std::deque<std::optional<QString>> choix;
    std::vector<TFichierAImporter> offerts;     // what the import dialog offered
    std::optional<TFichierAImporter> valeurs;   // and what the user answers
    std::vector<TChoixNouvelleImage> tailles;   // what the size dialog offered
    std::optional<TChoixNouvelleImage> taille;

    GesDsqFichier() : TFenetreTest("gesdsq-fichier", RomsTest::Compteur()) {}
    void SetUp() override {
        TFenetreTest::SetUp();
        // Written before Cree(), which creates the window, so the window starts as machine T7E.
        EcritTexte("EmulZorv.ini", "[Machine]\nMachine=T7E\n");
        TOptionsFenetre options = Options();
        options.ImpressionPdf = true;
        Cree(options);
        ASSERT_TRUE(f->ChargementReussi());
        // The hooks go on the form only once loading has succeeded, since D() reaches the form
        // through the window f.
        D().ChoixFichier = [this](const TDemandeChoix& d) -> std::optional<QString> {
            demandes.push_back(d);
            if (choix.empty()) return std::nullopt;
            auto r = choix.front();
            choix.pop_front();
            return r;
        };
        D().DemandeImport = [this](const QString&, int64_t, const TFichierAImporter& d) {
            offerts.push_back(d);
            return valeurs;
        };
        D().DemandeTaille = [this](const QString&, const TChoixNouvelleImage& d) {
            tailles.push_back(d);
            return taille;
        };
        D().FormActivate();
    }
    TFormGesDsq& D() { return f->FormGesDsq(); }
    // A formatted blank disk in drive 1.
    void DisqueFormate() {
        // Row 0 is drive 1. TmVierge takes its image path from the queued choice and TMFormater
        // formats that image; the boxes these steps raised are then cleared, so each test starts
        // with an empty boites.
        D().ChoisitLigne(0);
        choix.push_back(Q((dossier / "d1.img").string()));
        D().TmVierge->trigger();
        D().TMFormater->trigger();
        boites.clear();
    }
};

} // namespace

TEST_F(GesDsqFichier, OneFileInAndOutAndTheFreeRoomFollows) {
    EXPECT_EQ(D().LabelLibre->text(), "");
    DisqueFormate();
    EXPECT_EQ(D().LabelLibre->text(), "Place libre : 753 Ko");
    EXPECT_TRUE(D().BtnImportFichier->isEnabled());
    const std::string hote = (dossier / "prog_00012_00000.txt").string();
    // The host file holds 600 bytes, and its name carries C1 12 and C2 0.
    std::ofstream(hote, std::ios::binary) << std::string(600, 'p');

    // Cancelled at the name dialog: nothing happens.
    choix.push_back(Q(hote));
    // The queued path answers the host-file dialog. valeurs is still empty, so DemandeImport
    // returns nullopt, which acts as a cancel: the catalogue stays empty and no box is shown.
    D().BtnImportFichier->click();
    ASSERT_EQ(offerts.size(), 1u);
    EXPECT_EQ(offerts[0], (TFichierAImporter{"PROG", 12, 0}));
    EXPECT_EQ(demandes.back().Titre, QString::fromUtf8("Fichier de l'h\u00f4te \u00e0 importer"));
    EXPECT_EQ(D().ListBoxCatal->count(), 0);
    EXPECT_TRUE(boites.empty());

    valeurs = TFichierAImporter{"PROG", 12, 0};
    choix.push_back(Q(hote));
    // PopupCatalPopup refreshes the context menu's enabled states, so the actions are checked only
    // after it has run.
    D().PopupCatalPopup();
    ASSERT_TRUE(D().TmImportFichier->isEnabled());
    D().TmImportFichier->trigger();
    ASSERT_EQ(D().ListBoxCatal->count(), 1);
    EXPECT_EQ(D().ListBoxCatal->item(0)->text(), "PROG              00012  00000  00064 ");
    EXPECT_EQ(boites.back(), std::make_pair(TTypeBoite::Information,
                                            std::string("Fichier import\u00e9 : PROG (C1 12, C2 0) ; place libre : 753 Ko")));
    EXPECT_EQ(D().LabelLibre->text(), "Place libre : 753 Ko"); // 3,012 sectors
    // Again: the name is taken, the disk keeps one PROG.
    choix.push_back(Q(hote));
    // The same host file with the same values: the duplicate name raises an error box and the
    // catalogue keeps one entry.
    D().TmImportFichier->trigger();
    EXPECT_EQ(boites.back().first, TTypeBoite::Erreur);
    EXPECT_EQ(boites.back().second, "Le fichier PROG est d\u00e9j\u00e0 sur le disque : rien n'est import\u00e9");
    EXPECT_EQ(D().ListBoxCatal->count(), 1);

    // "Exporter le fichier sous": the export's name, in the image's folder first.
    D().ListBoxCatal->setCurrentRow(0);
    D().PopupCatalPopup();
    ASSERT_TRUE(D().TmExportSous->isEnabled());
    const std::string cible = (dossier / "copie.bin").string();
    choix.push_back(Q(cible));
    // The save dialog starts in the image's folder, with a name built as NAME_C1_C2 and both
    // numbers padded to five digits.
    D().TmExportSous->trigger();
    EXPECT_EQ(demandes.back().Type, TTypeChoix::Enregistrer);
    EXPECT_EQ(demandes.back().Depart, Q((dossier / "PROG_00012_00000").string()));
    // 759 = 3 × 253. The export writes out the three sectors that the 600-byte file was announced
    // to take, so the copy is longer than the host file was.
    EXPECT_EQ(fs::file_size(cible), 3u * 253u);
    EXPECT_EQ(boites.back().second, "Fichier export\u00e9 : " + cible + " (759 octets)");
    fs::create_directory(dossier / "sous");
    choix.push_back(Q((dossier / "sous" / "x").string()));
    // Exporting into sous/ makes that folder the starting point of the next export dialog, which
    // is then cancelled with nullopt.
    D().TmExportSous->trigger();
    choix.push_back(std::nullopt); // then in the folder chosen last
    D().TmExportSous->trigger();
    EXPECT_EQ(demandes.back().Depart, Q((dossier / "sous" / "PROG_00012_00000").string()));

    // A protected disk takes nothing: refused before any dialog.
    D().TmProtect->trigger();
    const size_t avant = demandes.size();
    D().PopupCatalPopup();
    EXPECT_FALSE(D().TmImportFichier->isEnabled());
    EXPECT_FALSE(D().BtnImportFichier->isEnabled());
    // Even when called directly, the click handler refuses with a box before asking for any file,
    // so demandes keeps its size.
    D().TmImportFichierClick();
    EXPECT_EQ(boites.back().second, "Disque prot\u00e9g\u00e9 en \u00e9criture");
    EXPECT_EQ(demandes.size(), avant);
}

TEST_F(GesDsqFichier, ANewImageOfTheChosenSizeNeverOverAFile) {
    D().ChoisitLigne(3); // drive 10: 1.2 Mo
    const std::string neuve = (dossier / "neuve.img").string();
    // The answer is a 400 Ko image without insertion, although the dialog offers the drive's own
    // size with insertion, as tailles[0] shows.
    taille = TChoixNouvelleImage{409600, false};
    choix.push_back(Q(neuve));
    D().BtnNouvelle->click();
    EXPECT_TRUE(demandes.back().SansConfirmation);
    EXPECT_EQ(demandes.back().Titre, "Nom de la nouvelle image disque");
    ASSERT_EQ(tailles.size(), 1u);
    EXPECT_EQ(tailles[0], (TChoixNouvelleImage{1261568, true}));
    EXPECT_EQ(fs::file_size(neuve), 409600u);
    // The image was not inserted, so drive 10's row still shows no file.
    EXPECT_EQ(D().ListViewDsqImg->topLevelItem(3)->text(2), "<pas de fichier>");
    EXPECT_TRUE(boites.empty());

    // The same path again: refused before the size is asked, the file kept.
    choix.push_back(Q(neuve));
    // An existing path is refused before DemandeTaille is called, so tailles keeps its one entry
    // and the file keeps its 409600 bytes.
    D().BtnNouvelle->click();
    EXPECT_EQ(boites.back().second, "Le fichier : " + neuve + " Existe d\u00e9j\u00e0");
    EXPECT_EQ(tailles.size(), 1u);
    EXPECT_EQ(fs::file_size(neuve), 409600u);

    // The drive's own size, inserted.
    const std::string dix = (dossier / "dix.img").string();
    // This time the answer is the drive's own size with insertion, and the row's file column then
    // names dix.img.
    taille = TChoixNouvelleImage{1261568, true};
    choix.push_back(Q(dix));
    D().BtnNouvelle->click();
    EXPECT_EQ(fs::file_size(dix), 1261568u);
    EXPECT_EQ(D().ListViewDsqImg->topLevelItem(3)->text(2), "dix.img");
}
