#pragma once
// The online service's public pages as the program reaches them in a test:
// a service of its own on a fresh data folder (plain HTTP on 127.0.0.1),
// named to the cloud client for as long as this lives.
#include <tests/mainapp/cloudclientrun.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

class ServicePages
{
public:
    bool start()
    {
        if (!m_data.isValid() || !m_service.start(m_data.path(), QString(), QString()))
            return false;
        m_client = std::make_unique<CloudClientRun>(baseUrl(), QString());
        return true;
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_service.port()); }
    QUrl page(const QString& name) const { return QUrl(baseUrl() + QStringLiteral("/seiten/") + name); }

    // What a browser gets for the address: the status and the body.
    static int fetch(const QUrl& url, QByteArray* body = nullptr)
    {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (body)
            *body = reply->readAll();
        reply->deleteLater();
        return status;
    }

private:
    QTemporaryDir m_data;
    DienstProcess m_service;
    std::unique_ptr<CloudClientRun> m_client;
};
