// The debug adapter beside the window: a server on 127.0.0.1 only, one
// client at a time (another is closed at once), whose session drives the
// window's own machine through the CPU window's console. Its socket is
// served by the Qt event loop, which the machine's run loop keeps pumping,
// so that a pause or a breakpoint set from the editor is heard while the
// machine runs.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>

#include "debugger/SessionDap.h"

class QTcpServer;
class QTcpSocket;
class TMainForm;

class TServeurDap : public QObject, private IFrontalDap {
public:
    // Not a child of the window: it goes before the window's workstation,
    // which its session still leaves in order.
    explicit TServeurDap(TMainForm& fenetre);
    ~TServeurDap() override;
    // False with the reason when the port cannot be taken.
    bool Ecoute(int port, std::string& erreur);

private:
    TMainForm& FFenetre;
    QTcpServer* FServeur = nullptr;
    QPointer<QTcpSocket> FClient;
    std::unique_ptr<TSessionDap> FSession;

    void NouveauClient();
    void Lit();
    void Depart();

    void Envoie(const std::string& trame) override;
    bool PrepareLancement(const TLancementDap& l, std::string& erreur) override;
    bool Attache(std::string& erreur) override;
    TPoste* Poste() override;
    TConsoleDebogueur* Console() override;
    bool RetourPrevu() const override;
    bool Fenetre() const override { return true; }
    void Reveille() override;
    void Fin() override;
};
