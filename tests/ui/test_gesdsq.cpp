// The disk manager window, offscreen: its rows and menu, the dialogs answered
// through its chooser, the catalogue, the settings file, the keyboard hook
// while it is open, and image files dropped on a drive or on the screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "disks/GesDsqForm.h"
#include "ui/BarreEtat.h"
#include "ui/MainForm.h"
#include "FenetreTest.h"

namespace fs = std::filesystem;

namespace {

// Image sizes in bytes: per the tests, T800 fits the "800 Ko" rows, T1200 the "1.2 Mo" rows, and
// T400 the rows shown as "400 Ko" when Disques1et2=1.
constexpr int64_t T800 = 788480, T400 = 409600, T1200 = 1261568;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Disk manager fixture over the RomsTest::Compteur boot ROM; `choix` and `demandes` stand in for
// the user's answers to dialogs and are shared by every helper below.
struct GesDsq : TFenetreTest {
    std::vector<bool> fenetreVisible; // the disk manager was on screen at each box
    bool vraiesBoites = false; // the host's own modal boxes instead of the record
    std::vector<TDemandeChoix> demandes;
    std::deque<std::optional<QString>> choix; // the answers of the file and folder dialogs, in order

    GesDsq() : TFenetreTest("gesdsq", RomsTest::Compteur()) {}
    // Writes `taille` bytes of 0x33 into the test folder and returns the full path; the contents
    // are not a formatted disk, so the catalogue shows "Disque non formaté".
    std::string Image(const std::string& nom, int64_t taille) {
        Ecrit(nom, std::vector<uint8_t>(size_t(taille), 0x33));
        return (dossier / nom).string();
    }
    // `ini`: the settings file to start with; nullptr keeps the one there.
    void Cree(const char* ini = "[Machine]\nMachine=T7E\n") {
        if (ini) EcritTexte("EmulZorv.ini", ini);
        TOptionsFenetre options = Options();
        options.ImpressionPdf = true;
        if (vraiesBoites) options.Boite = {};
        // Set before the window is built, so boxes raised during start-up are counted too; f may
        // still be null then.
        PendantBoite = [this] { fenetreVisible.push_back(f && f->FormGesDsq().isVisible()); };
        TFenetreTest::Cree(options);
        // An ASSERT in a void helper returns only from Cree, not from the test, so the test body
        // still runs after a failed load.
        ASSERT_TRUE(f->ChargementReussi());
        // Every file or folder request is logged in `demandes` and answered from the front of
        // `choix`; an empty queue answers nullopt, which the tests treat as Cancel.
        D().ChoixFichier = [this](const TDemandeChoix& d) -> std::optional<QString> {
            demandes.push_back(d);
            if (choix.empty()) return std::nullopt;
            auto r = choix.front();
            choix.pop_front();
            return r;
        };
        D().FormActivate();
    }
    TFormGesDsq& D() { return f->FormGesDsq(); }
    QString Cellule(int ligne, int colonne) { return D().ListViewDsqImg->topLevelItem(ligne)->text(colonne); }
    // PopupMenu1Popup runs first so the enabled states match the current row; the eight actions
    // are read in menu order, without MIRecentes.
    std::vector<bool> Etats() {
        D().PopupMenu1Popup();
        std::vector<bool> v;
        for (QAction* a : {D().TmInsere, D().TmEjecte, D().TmVierge, D().TmProtect, D().TmExportDsq, D().TMFormater,
                           D().TmImportDir, D().TMFmtImport})
            v.push_back(a->isEnabled());
        return v;
    }
    QStringList Catalogue() {
        QStringList l;
        for (int i = 0; i < D().ListBoxCatal->count(); ++i) l << D().ListBoxCatal->item(i)->text();
        return l;
    }
    // True when the catalogue's background is the button face; tests use this to tell an empty or
    // unformatted drive (true) from a formatted catalogue (false).
    bool FondBouton() {
        return D().ListBoxCatal->palette().color(QPalette::Base) == D().palette().color(QPalette::Button);
    }
    // Inserts `chemin` in row `ligne` through the menu.
    void Insere(int ligne, const std::string& chemin) {
        D().ChoisitLigne(ligne);
        choix.push_back(Q(chemin));
        D().TmInsere->trigger();
    }
    // Like Insere, but through "Insérer un disque vierge", whose dialog asks for the image file to
    // create.
    void Vierge(int ligne, const std::string& chemin) {
        D().ChoisitLigne(ligne);
        choix.push_back(Q(chemin));
        D().TmVierge->trigger();
    }
    // Enter, move and drop are sent in the order of a real drag, all at the same point, so the
    // target can accept at the enter step before the drop arrives.
    static void Depose(QWidget* cible, const QPoint& ou, const std::string& chemin) {
        QMimeData donnees;
        donnees.setUrls({QUrl::fromLocalFile(Q(chemin))});
        QDragEnterEvent entree(ou, Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cible, &entree);
        QDragMoveEvent mouvement(ou, Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cible, &mouvement);
        QDropEvent depot(QPointF(ou), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cible, &depot);
    }
    // The window's picture, for docs/ when ZORV_CAPTURES names a folder.
    static void Capture(QWidget* w, const char* nom) {
        // An empty or unset variable saves nothing.
        const QString dossierCaptures = qEnvironmentVariable("ZORV_CAPTURES");
        if (!dossierCaptures.isEmpty()) w->grab().save(dossierCaptures + "/" + nom);
    }
};

} // namespace

TEST_F(GesDsq, WindowRowsAndMenuStatesFollowTheDrives) {
    Cree();
    TFormGesDsq& d = D();
    EXPECT_EQ(d.windowTitle(), "Gestionnaire de disques");
    EXPECT_EQ(d.size(), QSize(863, 293));
    EXPECT_EQ(d.LabelDsq->text(), "Disques et fichiers images");
    EXPECT_EQ(d.LabelCatal->text(), "Catalogue");
    EXPECT_TRUE(d.BtnOK->isDefault());
    EXPECT_EQ(d.BtnAnnuler->text(), "Annuler");
    EXPECT_EQ(d.BtnEnreg->text(), "Enregistrer images");
    QStringList colonnes;
    for (int c = 0; c < 4; ++c) colonnes << d.ListViewDsqImg->headerItem()->text(c);
    EXPECT_EQ(colonnes, (QStringList{"Disque", "Taille", "Fichier", "Protection"}));
    EXPECT_EQ(d.ListViewDsqImg->columnWidth(0), 50);
    EXPECT_EQ(d.ListViewDsqImg->columnWidth(2), 300);
    EXPECT_EQ(d.ListViewDsqImg->header()->sectionSize(3), 80);
    ASSERT_EQ(d.ListViewDsqImg->topLevelItemCount(), 6);
    // Six rows list drives 1, 2 and 9 to 12; the first two are 800 Ko and the rest 1.2 Mo.
    const QStringList numeros{"1", "2", "9", "10", "11", "12"};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(Cellule(r, 0), numeros[r]);
        EXPECT_EQ(Cellule(r, 1), r < 2 ? "800 Ko" : "1.2 Mo");
        EXPECT_EQ(Cellule(r, 2), "<pas de fichier>");
        EXPECT_EQ(Cellule(r, 3), "Non");
    }
    QStringList libelles;
    for (QAction* a : d.PopupMenu1->actions())
        if (!a->isSeparator()) libelles << a->text();
    EXPECT_EQ(libelles, (QStringList{QString::fromUtf8("Ins\u00e9rer un disque"), QString::fromUtf8("\u00c9jecter le disque"),
                                     QString::fromUtf8("Ins\u00e9rer un disque vierge"),
                                     QString::fromUtf8("Prot\u00e9ger en \u00e9criture"), "Exporter le disque",
                                     "Formater le disque", QString::fromUtf8("Importer un r\u00e9pertoire"),
                                     QString::fromUtf8("Formater puis importer le r\u00e9pertoire"),
                                     QString::fromUtf8("Images r\u00e9centes")}));

    // With no row chosen, all eight menu entries are off and so is the recent images submenu.
    EXPECT_EQ(Etats(), std::vector<bool>(8, false)); // no row
    EXPECT_FALSE(d.MIRecentes->isEnabled());
    d.ChoisitLigne(3);
    // On an empty row only "Insérer un disque" and "Insérer un disque vierge" are on.
    EXPECT_EQ(Etats(), (std::vector<bool>{true, false, true, false, false, false, false, false}));
    EXPECT_TRUE(Catalogue().isEmpty());
    EXPECT_TRUE(FondBouton());
    EXPECT_EQ(d.PanelCatal->text(), "");

    const std::string image = Image("dix.img", T1200);
    // Row 3 shows drive 10; the drive set's index checked for this row is 4.
    Insere(3, image);
    EXPECT_EQ(demandes.back().Type, TTypeChoix::Ouvrir);
    EXPECT_EQ(demandes.back().Titre, QString::fromUtf8("Nom du fichier disque \u00e0 ins\u00e9rer"));
    EXPECT_EQ(demandes.back().Filtre, "Images disque (*.img);;Tous les fichiers (*)");
    EXPECT_EQ(demandes.back().Extension, "img");
    EXPECT_EQ(Cellule(3, 2), "dix.img");
    EXPECT_EQ(Etats(), std::vector<bool>(8, true));
    EXPECT_EQ(d.PanelCatal->text(), QString::fromUtf8("  Disque non format\u00e9"));

    d.TmProtect->trigger();
    EXPECT_EQ(Cellule(3, 3), "Oui");
    // EtatDuDisque gives 2 for a protected disk and 0 for an empty drive.
    EXPECT_EQ(M().Lecteurs->EtatDuDisque(4), 2);
    // While protected, "Formater" and both import entries are off; once unprotected, all eight are
    // on again.
    EXPECT_EQ(Etats(), (std::vector<bool>{true, true, true, true, true, false, false, false}));
    EXPECT_TRUE(d.TmProtect->isChecked());
    d.TmProtect->trigger();
    EXPECT_EQ(Cellule(3, 3), "Non");
    EXPECT_EQ(Etats(), std::vector<bool>(8, true));
    EXPECT_FALSE(d.TmProtect->isChecked());
    d.TmEjecte->trigger();
    EXPECT_EQ(Cellule(3, 2), "<pas de fichier>");
    EXPECT_EQ(M().Lecteurs->EtatDuDisque(4), 0);
    EXPECT_TRUE(boites.empty());
}

TEST_F(GesDsq, AnImageOfTheWrongSizeIsRefusedWithTheExpectedSize) {
    Cree();
    EXPECT_EQ(D().SeparateurMilliers, QLocale::system().groupSeparator());
    // The separator is fixed so the message is the same on any host: 788480 becomes "788.480".
    D().SeparateurMilliers = "."; // as a German host writes it
    Insere(0, Image("grand.img", T1200));
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0].first, TTypeBoite::Erreur);
    EXPECT_EQ(boites[0].second, "La taille du fichier image doit \u00eatre : 788.480 octets");
    EXPECT_EQ(Cellule(0, 2), "<pas de fichier>");
    EXPECT_EQ(M().Lecteurs->EtatDuDisque(1), 0);
    // Cancelling the dialog changes nothing and says nothing.
    D().TmInsere->trigger();
    EXPECT_EQ(boites.size(), 1u);
}

TEST_F(GesDsq, FiveAndAQuarterInchDrivesTakeOnly400KoImages) {
    // With Disques1et2=1, rows 0 and 1 become 400 Ko drives: row 1 refuses 788480 bytes and
    // accepts 409600.
    Cree("[Disquettes]\nDisques1et2=1\n");
    D().SeparateurMilliers = ",";
    EXPECT_EQ(Cellule(1, 1), "400 Ko");
    Insere(1, Image("huit.img", T800));
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0].second, "La taille du fichier image doit \u00eatre : 409,600 octets");
    Insere(1, Image("quatre.img", T400));
    EXPECT_EQ(Cellule(1, 2), "quatre.img");
}

TEST_F(GesDsq, BlankDiskThenFormatShowsAnEmptyCatalogue) {
    Cree();
    const std::string chemin = (dossier / "vierge.img").string();
    Vierge(2, chemin);
    EXPECT_EQ(demandes.back().Type, TTypeChoix::Enregistrer);
    EXPECT_EQ(demandes.back().Titre, QString::fromUtf8("Nom du fichier image disque \u00e0 cr\u00e9er"));
    EXPECT_EQ(demandes.back().Filtre, "Fichier image disque (*.img);;Tous les fichiers (*)");
    // The blank image is created at the full size of its drive, 1261568 bytes for row 2.
    EXPECT_EQ(fs::file_size(chemin), uint64_t(T1200));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the hourglass is gone
    EXPECT_EQ(Cellule(2, 2), "vierge.img");
    EXPECT_EQ(Cellule(2, 3), "Non");
    EXPECT_EQ(D().PanelCatal->text(), QString::fromUtf8("  Disque non format\u00e9"));
    EXPECT_TRUE(FondBouton());

    // `reponse` answers the question box; false leaves the disk unformatted.
    reponse = false;
    D().TMFormater->trigger();
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0], std::make_pair(TTypeBoite::Question, std::string("Voulez-vous vraiment formater ce disque ?")));
    EXPECT_EQ(D().PanelCatal->text(), QString::fromUtf8("  Disque non format\u00e9"));
    reponse = true;
    D().TMFormater->trigger();
    // After formatting, the caption shows the disk number and the free sectors, each padded to
    // five digits.
    EXPECT_EQ(D().PanelCatal->text(), " Disque : 00000      Secteur libre : 00064");
    EXPECT_TRUE(Catalogue().isEmpty());
    EXPECT_FALSE(FondBouton());
    // An empty drive: empty caption, button face again.
    D().ChoisitLigne(3);
    EXPECT_EQ(D().PanelCatal->text(), "");
    EXPECT_TRUE(FondBouton());
    // A cancelled blank disk leaves the drive as it was.
    D().ChoisitLigne(2);
    D().TmVierge->trigger();
    EXPECT_EQ(Cellule(2, 2), "vierge.img");
    EXPECT_EQ(D().PanelCatal->text(), " Disque : 00000      Secteur libre : 00064");
}

TEST_F(GesDsq, ImportExportAndOneFileExportFromTheMenus) {
    Cree();
    const fs::path entree = dossier / "entree", sortie = dossier / "sortie", seul = dossier / "seul";
    for (const fs::path& p : {entree, sortie, seul}) fs::create_directory(p);
    fs::create_directory(entree / "UTIL");
    // The name's ".txt" is dropped and its two number fields show up in the catalogue columns
    // after import.
    std::ofstream(entree / "prog_00012_00000.txt", std::ios::binary) << std::string(600, 'p');
    std::ofstream(entree / "UTIL" / "A_00003_00004", std::ios::binary) << std::string(300, 'a');
    Vierge(0, (dossier / "d1.img").string());
    // Import on an unformatted disk is refused before any dialog.
    D().TmImportDir->trigger();
    EXPECT_EQ(boites.back().second, "Le disque n'est pas format\u00e9");
    // Format then import: a cancelled folder leaves the disk untouched.
    D().TMFmtImport->trigger();
    EXPECT_EQ(boites.back(), std::make_pair(TTypeBoite::Question,
                                            std::string("Voulez-vous vraiment formater le disque\npuis importer un r\u00e9pertoire ?")));
    EXPECT_EQ(demandes.back().Type, TTypeChoix::Dossier);
    EXPECT_EQ(demandes.back().Titre, QString::fromUtf8("S\u00e9lectionnez le dossier contenant les fichiers \u00e0 importer"));
    EXPECT_EQ(D().PanelCatal->text(), QString::fromUtf8("  Disque non format\u00e9"));

    choix.push_back(Q(entree.string()));
    D().TMFmtImport->trigger();
    EXPECT_EQ(boites.back(), std::make_pair(TTypeBoite::Information, std::string("Fichier(s) import\u00e9(s) : 2")));
    // UTIL is listed as a folder line, its file A is indented under it, and PROG comes after,
    // upper-cased and without ".txt".
    EXPECT_EQ(Catalogue(), (QStringList{"UTIL     ...................... 00064", "  A               00003  00004  00065 ",
                                        "PROG              00012  00000  00067 "}));
    EXPECT_FALSE(FondBouton());

    choix.push_back(Q(sortie.string()));
    D().TmExportDsq->trigger();
    EXPECT_EQ(demandes.back().Titre, QString::fromUtf8("S\u00e9lectionnez le dossier de destination"));
    EXPECT_EQ(boites.back(), std::make_pair(TTypeBoite::Information, std::string("Fichier(s) export\u00e9(s) : 2")));
    // Exported sizes are rounded up to whole 253-byte blocks: 600 bytes give 3*253 = 759, and 300
    // bytes give 2*253 = 506.
    EXPECT_EQ(fs::file_size(sortie / "PROG_00012_00000"), 3u * 253u);
    EXPECT_EQ(fs::file_size(sortie / "UTIL" / "A_00003_00004"), 2u * 253u);

    // "Exporter le fichier": file lines only.
    D().ListBoxCatal->setCurrentRow(0);
    D().PopupCatalPopup();
    EXPECT_FALSE(D().TmExportFichier->isEnabled());
    D().ListBoxCatal->setCurrentRow(2);
    D().PopupCatalPopup();
    ASSERT_TRUE(D().TmExportFichier->isEnabled());
    choix.push_back(Q(seul.string()));
    D().TmExportFichier->trigger();
    EXPECT_EQ(boites.back(), std::make_pair(TTypeBoite::Information, std::string("Fichier(s) export\u00e9(s) : 1")));
    EXPECT_EQ(std::distance(fs::directory_iterator(seul), fs::directory_iterator()), 1);
    EXPECT_EQ(fs::file_size(seul / "PROG_00012_00000"), 3u * 253u);
    choix.push_back(Q(seul.string()));
    D().TmExportFichier->trigger(); // never overwritten
    // The second export to the same folder is refused with the "Existe déjà" box, which is the
    // second-last box recorded.
    EXPECT_EQ(boites[boites.size() - 2].second, "Le fichier : " + seul.string() + "/PROG_00012_00000 Existe d\u00e9j\u00e0");
    // With an empty drive selected, nothing to export.
    D().ChoisitLigne(1);
    D().PopupCatalPopup();
    EXPECT_FALSE(D().TmExportFichier->isEnabled());
}

TEST_F(GesDsq, SaveImagesWritesTheAssignmentAndLeavesTheOtherKeys) {
    // The file starts with a section of its own, a comment line and an empty D10, all of which
    // must survive the save.
    Cree("[Machine]\nMachine=T7E\n[Perso]\nCouleur=bleu\n; une note\n[Images]\nD10=\n");
    const std::string un = Image("un.img", T800);
    Insere(0, un);
    Vierge(5, (dossier / "douze.img").string());
    D().BtnEnreg->click();
    const std::string ini = Ini();
    EXPECT_NE(ini.find("[Perso]\nCouleur=bleu\n; une note\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nD1=" + un + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nD10=\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nD12=" + (dossier / "douze.img").string() + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nMachine=T7E\n"), std::string::npos) << ini;
    // Saving also updates the settings in memory; ChargeImages[1] holds drive 1.
    EXPECT_EQ(f->Parametres().ChargeImages[1], un);
    EXPECT_EQ(f->BarreEtat()->LabelMessage->text(),
              Q("Images enregistr\u00e9es dans " + (dossier / "EmulZorv.ini").string()));
    EXPECT_TRUE(boites.empty());
}

// A settings file that cannot be written: an error box, nothing said in the
// status bar.
TEST_F(GesDsq, SaveImagesToASettingsFileThatCannotBeWrittenShowsAnErrorBox) {
    Cree();
    fs::remove(dossier / "EmulZorv.ini");
    // A folder stands at the settings path, so opening the file for writing must fail.
    fs::create_directories(dossier / "EmulZorv.ini" / "occupe"); // a folder stands where the file goes
    const QString avant = f->BarreEtat()->LabelMessage->text();
    D().BtnEnreg->click();
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0], std::make_pair(TTypeBoite::Erreur, "Impossible d'\u00e9crire le fichier " +
                                                               (dossier / "EmulZorv.ini").string()));
    EXPECT_EQ(f->BarreEtat()->LabelMessage->text(), avant);
}

TEST_F(GesDsq, RecentImagesAreOfferedNewestFirstAndKeptInTheSettings) {
    Cree();
    const std::string a = Image("a.img", T800), b = Image("b.img", T800);
    // `a` goes into drive 1 and `b` into drive 2, so `b` is the newest and is listed first.
    Insere(0, a);
    Insere(1, b);
    D().ChoisitLigne(0);
    D().PopupMenu1Popup();
    ASSERT_TRUE(D().MIRecentes->isEnabled());
    const QList<QAction*> recentes = D().MIRecentes->actions();
    ASSERT_EQ(recentes.size(), 2);
    EXPECT_EQ(recentes[0]->text(), "b.img");
    EXPECT_EQ(recentes[0]->toolTip(), Q(b));
    // b is in drive 2: a second drive may not write it too.
    recentes[0]->trigger();
    EXPECT_EQ(Cellule(0, 2), "<pas de fichier>");
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0].second, "L'image " + b + " est d\u00e9j\u00e0 dans un autre lecteur");
    boites.clear();
    D().ChoisitLigne(1);
    D().TmEjecte->trigger();
    D().ChoisitLigne(0);
    D().PopupMenu1Popup();
    D().MIRecentes->actions()[0]->trigger(); // once ejected, b goes into drive 1
    EXPECT_EQ(Cellule(0, 2), "b.img");
    // The recent list is written newest first, as Image1 and Image2 under [ImagesRecentes].
    EXPECT_NE(Ini().find("[ImagesRecentes]\nImage1=" + b + "\nImage2=" + a + "\n"), std::string::npos) << Ini();
    // The next start offers them again.
    f.reset();
    Cree(nullptr);
    D().ChoisitLigne(2);
    D().PopupMenu1Popup();
    EXPECT_EQ(D().MIRecentes->actions().size(), 2);
}

TEST_F(GesDsq, ImagesDroppedOnARowOrOnTheScreenAreInserted) {
    Cree();
    D().SeparateurMilliers = ",";
    // Resized and shown so that visualItemRect gives real geometry for the drop points.
    D().resize(863, 293);
    D().show();
    QTreeWidget* liste = D().ListViewDsqImg;
    const std::string jeux = Image("jeux.img", T1200);
    Depose(liste->viewport(), liste->visualItemRect(liste->topLevelItem(3)).center(), jeux);
    EXPECT_EQ(Cellule(3, 2), "jeux.img");
    EXPECT_EQ(M().Lecteurs->Disques[4].NomFichier, jeux);
    EXPECT_EQ(D().PanelCatal->text(), QString::fromUtf8("  Disque non format\u00e9")); // its catalogue shows
    // `jeux` is still in drive 10, but dropped on the 800 Ko row it is refused for its size,
    // written with the "," separator.
    Depose(liste->viewport(), liste->visualItemRect(liste->topLevelItem(0)).center(), jeux);
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0].second, "La taille du fichier image doit \u00eatre : 788,480 octets");
    EXPECT_EQ(Cellule(0, 2), "<pas de fichier>");
    D().hide();

    const std::string un = Image("un.img", T800);
    // An image dropped on the screen goes to drive 1 and is named in the status bar, with no new
    // box.
    Depose(f->PaintBox1, f->PaintBox1->rect().center(), un);
    EXPECT_EQ(M().Lecteurs->Disques[1].NomFichier, un);
    EXPECT_EQ(f->BarreEtat()->LabelMessage->text(), "Lecteur 1 : un.img");
    EXPECT_EQ(boites.size(), 1u);
}

// The window opened from the toolbar while the machine runs: the keyboard
// hook is off while it is open and back after, whatever closes it; a disk
// inserted before "Annuler" stays in its drive.
TEST_F(GesDsq, OpenedFromTheToolbarItTakesTheKeyboardAndCancelUndoesNothing) {
    Cree();
    const std::string image = Image("garde.img", T800);
    std::vector<bool> captures;
    int ouvertures = 0;
    // At 30 ms `ouvre` queues a zero-delay callback and clicks TBDsq. The dialog is modal, so that
    // callback runs inside its loop, finds it as the active modal widget, records CaptureClav,
    // runs `pendant` and rejects the dialog if it is still open. After the click returns,
    // CaptureClav is recorded again and `apres` runs.
    auto ouvre = [&](std::function<void(TFormGesDsq*)> pendant, std::function<void()> apres) {
        // `pendant` and `apres` are copied because this lambda runs after `ouvre` has returned;
        // the test's locals are taken by reference and live until the loop below ends.
        Plus(30, [&, pendant, apres] {
            QTimer::singleShot(0, f->TBDsq, [&, pendant] {
                auto* d = qobject_cast<TFormGesDsq*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                ++ouvertures;
                captures.push_back(M().CaptureClav);
                pendant(d);
                if (d->isVisible()) d->reject();
            });
            f->TBDsq->click();
            captures.push_back(M().CaptureClav);
            apres();
        });
    };
    ouvre(
        [&](TFormGesDsq* d) {
            const QPoint ecart = d->frameGeometry().center() - f->frameGeometry().center();
            EXPECT_LE(std::abs(ecart.x()) + std::abs(ecart.y()), 40); // centred on the main window
            Insere(0, image);
            d->BtnAnnuler->click();
        },
        [&] {
            // The second opening is ended by close(), not by Annuler, and afterwards the main
            // window closes, which ends the loop.
            ouvre([&](TFormGesDsq* d) { d->close(); }, [&] { f->close(); });
        });
    QEventLoop boucle;
    QObject::connect(f.get(), &TMainForm::Fermee, &boucle, &QEventLoop::quit);
    // The 10-second guard records a failure and closes the window, so a dialog that never ends
    // cannot hang the run.
    QTimer::singleShot(10000, f.get(), [this] {
        ADD_FAILURE() << "the window was not closed";
        f->close();
    });
    boucle.exec();
    EXPECT_EQ(ouvertures, 2);
    // Inside each opening the capture is off and after it back on: false, true for each of the two
    // openings.
    EXPECT_EQ(captures, (std::vector<bool>{false, true, false, true}));
    // The disk inserted during the first opening stays in drive 1 although that opening ended with
    // Annuler.
    EXPECT_EQ(M().Lecteurs->Disques[1].NomFichier, image);
}

// A disk with every kind of line, for the picture in docs/ and to see that
// the columns of the catalogue line up in the fixed-pitch font.
TEST_F(GesDsq, CatalogueColumnsLineUp) {
    Cree();
    const fs::path entree = dossier / "entree";
    fs::create_directories(entree / "UTIL");
    std::ofstream(entree / "prog_00012_00000", std::ios::binary) << std::string(600, 'p');
    // A name with spaces and a 256 field tests the widest name and number columns.
    std::ofstream(entree / "notes de cours_00256_00000", std::ios::binary) << std::string(900, 'n');
    std::ofstream(entree / "bin_00100_00003", std::ios::binary) << std::string(300, 'b');
    std::ofstream(entree / "UTIL" / "A_00003_00004", std::ios::binary) << std::string(300, 'a');
    Vierge(2, (dossier / "travail.img").string());
    choix.push_back(Q(entree.string()));
    D().TMFmtImport->trigger();
    Insere(0, Image("systeme.img", T800));
    D().ChoisitLigne(2);
    const QStringList lignes = Catalogue();
    // Five lines: the UTIL folder, its file A and the three files at the top of the folder.
    ASSERT_EQ(lignes.size(), 5);
    const QFontMetrics fm(D().ListBoxCatal->font());
    EXPECT_TRUE(QFontInfo(D().ListBoxCatal->font()).fixedPitch());
    // Every file line ends at the same pixel; the numbers stand in columns.
    const int largeur = fm.horizontalAdvance(lignes[1]);
    for (int i : {1, 2, 3, 4}) {
        EXPECT_EQ(fm.horizontalAdvance(lignes[i]), largeur) << lignes[i].toStdString();
        // The three five-digit fields, the two-space gaps and the trailing space make 5+2+5+2+5+1
        // = 20 characters, so the match must start 20 characters before the end.
        EXPECT_EQ(lignes[i].indexOf(QRegularExpression("\\d{5}  \\d{5}  \\d{5} $")), lignes[1].size() - 20)
            << lignes[i].toStdString();
    }
    D().ListBoxCatal->setCurrentRow(3);
    D().resize(863, 293);
    D().show(); // no event loop here: the run message would start the machine
    EXPECT_LE(largeur, D().ListBoxCatal->viewport()->width());
    Capture(&D(), "gestionnaire-disques.png");
    D().hide();
}

// A damaged disk in the selected drive: its box comes over the opened window
// (not alone over the screen before it), once for the opening, not again at
// each click on its row.
TEST_F(GesDsq, ADamagedDiskIsToldOverTheOpenWindowOncePerOpening) {
    Cree();
    std::vector<uint8_t> o(size_t(T800), 0);
    const uint8_t debut[] = {0x0A, 0, 0, 64, 0, 'U', 'T', 'I', 'L', ' ', ' ', 0, 0, 0, 0, 0, 0, 0xFF};
    std::copy(std::begin(debut), std::end(debut), o.begin()); // UTIL's list starts at sector 0
    Ecrit("abime.img", o);
    Insere(0, (dossier / "abime.img").string());
    boites.clear();
    fenetreVisible.clear();
    // The outer callback at 30 ms schedules the inner one 50 ms later and then opens the dialog
    // modally. The inner one runs inside the dialog's loop, clicks row 0 again, refreshes the menu
    // and rejects the dialog. When the click returns, the main window closes.
    Plus(30, [&] {
        Plus(50, [&] {
            D().ChoisitLigne(0);
            D().PopupMenu1Popup();
            if (D().isVisible()) D().reject();
        });
        f->TBDsq->click();
        f->close();
    });
    QEventLoop boucle;
    QObject::connect(f.get(), &TMainForm::Fermee, &boucle, &QEventLoop::quit);
    QTimer::singleShot(10000, f.get(), [this] { f->close(); });
    boucle.exec();
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_NE(boites[0].second.find("UTIL"), std::string::npos) << boites[0].second;
    // One box in all, and the dialog was on screen when it was raised.
    EXPECT_EQ(fenetreVisible, std::vector<bool>{true});
}

// The host's own boxes: one raised while the disk manager is open comes over
// it, not over the main window behind; with no dialog open, over the main
// window.
TEST_F(GesDsq, ABoxComesOverTheDialogTheUserIsWorkingIn) {
    // The host's own boxes are used, so their parent widget can be checked.
    vraiesBoites = true;
    Cree();
    std::vector<QWidget*> parents;
    auto fermeLaBoite = [&] {
        // Scheduled before the box opens; it runs inside the box's own loop, records the parent of
        // the visible QMessageBox and closes it. If it finds none, the test fails.
        Plus(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) {
                    parents.push_back(b->parentWidget());
                    b->done(0);
                    return;
                }
            ADD_FAILURE() << "no box on screen";
        });
    };
    // open() does not block, so the dialog stays shown while the host raises its box.
    D().open();
    fermeLaBoite();
    f->Hote().MessageInfo("Fichier(s) export\u00e9(s) : 1");
    D().reject();
    fermeLaBoite();
    f->Hote().MessageErreur("Impossible");
    EXPECT_EQ(parents, (std::vector<QWidget*>{&D(), f.get()}));
}

// "Protéger en écriture" on an image the host opened read-only: it stays
// protected and a box tells why.
TEST_F(GesDsq, UnprotectingAReadOnlyImageTellsWhy) {
    Cree();
    // Mounts the image in drive 9 with the last argument true; an empty return string counts as
    // success.
    ASSERT_EQ(M().Lecteurs->ChargeImage(9, Image("lu.img", T1200), " ", true), "");
    D().ChoisitLigne(2);
    // Row 2 is drive 9; the trigger asks to remove protection, which is refused with a box, and
    // the row keeps "Oui".
    D().TmProtect->trigger();
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0], std::make_pair(TTypeBoite::Erreur,
                                        std::string("Le fichier lu.img est ouvert en lecture seule : le disque "
                                                    "reste prot\u00e9g\u00e9 en \u00e9criture.")));
    EXPECT_EQ(Cellule(2, 3), "Oui");
    D().PopupMenu1Popup();
    EXPECT_TRUE(D().TmProtect->isChecked());
}
