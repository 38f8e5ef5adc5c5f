#pragma once

// The address Flickr's authorisation page sends the browser back to: a
// listener on 127.0.0.1 at a free port that takes the one request carrying
// the request token it waits for, answers it with a short page, hands on the
// verifier and stops. Any other request is closed unanswered.

#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class ZVFlickrCallbackListener : public QObject {
    Q_OBJECT

public:
    explicit ZVFlickrCallbackListener(QObject* parent = nullptr);
    ~ZVFlickrCallbackListener() override;

    // False when no port could be had.
    bool listen();
    bool isListening() const { return m_server.isListening(); }
    QUrl callbackURL() const;
    // Until a token is set every request is refused.
    void setExpectedToken(const QString& token) { m_expectedToken = token; }
    void close();

Q_SIGNALS:
    void verifierArrived(const QString& verifier);

private:
    void accept();
    void read(QTcpSocket* socket);

    QTcpServer m_server;
    QString m_expectedToken;
};
