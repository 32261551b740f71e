/*
 * Serves the debug adapter over TCP on the loopback address, to one client at a time. Each
 * accepted socket gets its own TSessionDap: Lit hands it the raw bytes received, and it answers
 * through Envoie, the server acting as its IFrontalDap. Through that interface the session reaches
 * the window's station, its debugger console and its history. A disconnection is handled later
 * through a queued signal: Depart detaches the session, destroys it, and frees the socket.
 */
#include "ui/ServeurDap.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "config/Poste.h"
#include "debugger/CPUForm.h"
#include "debugger/Console.h"
#include "debugger/Debogueur.h"
#include "ui/MainForm.h"

TServeurDap::TServeurDap(TMainForm& fenetre) : FFenetre(fenetre) {
    FServeur = new QTcpServer(this);
    connect(FServeur, &QTcpServer::newConnection, this, &TServeurDap::NouveauClient);
}

// The session is detached before being destroyed, as in Depart.
TServeurDap::~TServeurDap() {
    if (FSession) FSession->Detache();
    FSession.reset();
}

bool TServeurDap::Ecoute(int port, std::string& erreur) {
    // The loopback address only: the adapter gives the whole machine.
    if (FServeur->listen(QHostAddress::LocalHost, quint16(port))) return true;
    erreur = "port " + std::to_string(port) + " : " + FServeur->errorString().toStdString();
    return false;
}

void TServeurDap::NouveauClient() {
    // Drains every pending connection; a refused socket gets the output event, is disconnected,
    // and deletes itself once disconnected.
    while (QTcpSocket* s = FServeur->nextPendingConnection()) {
        if (FClient) { // one client at a time: told why, then closed
            const std::string refus = TrameDap(
                R"({"seq":1,"type":"event","event":"output","body":{"category":"stderr",)"
                R"("output":"emulzorv : un client est d\u00e9j\u00e0 connect\u00e9 au d\u00e9bogueur\n"}})");
            s->write(refus.data(), qint64(refus.size()));
            s->disconnectFromHost();
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            continue;
        }
        FClient = s;
        // A fresh session for each client, so nothing from an earlier client carries over.
        FSession = std::make_unique<TSessionDap>(static_cast<IFrontalDap&>(*this));
        connect(s, &QTcpSocket::readyRead, this, &TServeurDap::Lit);
        // Queued: the client may leave from inside the session's own request.
        connect(s, &QTcpSocket::disconnected, this, &TServeurDap::Depart, Qt::QueuedConnection);
    }
}

void TServeurDap::Lit() {
    if (!FClient || !FSession) return;
    const QByteArray octets = FClient->readAll();
    FSession->Recoit(octets.constData(), size_t(octets.size()));
}

void TServeurDap::Depart() {
    // Runs from the queued disconnected signal; the socket is freed with deleteLater rather than
    // deleted while Qt may still use it.
    if (FSession) FSession->Detache();
    FSession.reset();
    if (FClient) FClient->deleteLater();
    FClient = nullptr;
}

void TServeurDap::Envoie(const std::string& trame) {
    if (!FClient) return;
    FClient->write(trame.data(), qint64(trame.size()));
    FClient->flush();
}

// The window's machine keeps its model, drives and images: launch only
// loads the program into it.
bool TServeurDap::PrepareLancement(const TLancementDap& l, std::string& erreur) {
    // Any machine-setting field in the launch request is refused whole, and the machine is not
    // touched.
    if (l.Modele || !l.Disques.empty() || !l.Rom.empty() || !l.GenCar.empty() || !l.Prom.empty()) {
        erreur = "model, disks, rom, chargen et prom se règlent dans la fenêtre (Paramètres, gestionnaire de disques)";
        return false;
    }
    if (!Console()) {
        erreur = "la console du débogueur n'est pas prête";
        return false;
    }
    FFenetre.Poste().Debogueur().Pause(); // refused, and nothing done, when it is not running
    return true;
}

bool TServeurDap::Attache(std::string& erreur) {
    if (Console()) return true;
    erreur = "la console du débogueur n'est pas prête";
    return false;
}

TPoste* TServeurDap::Poste() { return &FFenetre.Poste(); }

TConsoleDebogueur* TServeurDap::Console() {
    // Null until the CPU window exists, which the launch and attach requests both refuse.
    return FFenetre.CPUForm() ? FFenetre.CPUForm()->Console() : nullptr;
}

bool TServeurDap::RetourPrevu() const { return FFenetre.Poste().Retour() != nullptr; }

void TServeurDap::Reveille() {
    // Deferred to the event loop with a zero timer so that Poursuit runs outside the current call;
    // the session may be gone by then, hence the check.
    QTimer::singleShot(0, this, [this] {
        if (FSession && FSession->APoursuivre()) FSession->Poursuit();
    });
}

void TServeurDap::Fin() {
    // Only asks for the disconnection; the cleanup follows in Depart through the queued signal.
    if (FClient) FClient->disconnectFromHost();
}
