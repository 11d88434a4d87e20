#pragma once
// A browser for the service's web pages in a test, as a user works them:
// opens an address (following redirects, keeping cookies), reads the page
// (its forms, their fields and buttons, its text) and sends a form with the
// fields the user fills. The pages are well-formed XHTML, read with QtXml.
#include <QDomDocument>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>

class PageBrowser
{
public:
    struct Form {
        QString action;
        QString method;
        QList<QPair<QString, QString>> values; // hidden fields and ticked boxes as the page has them
        QStringList fields;                    // names of the fields a user types into
        QStringList labels;                    // labels and buttons' texts
    };

    PageBrowser() { m_net.setCookieJar(new QNetworkCookieJar(&m_net)); }

    bool open(const QUrl& url) { return load(QNetworkRequest(url), QByteArray(), false); }

    // Trusts the certificates of the PEM file (a service of a test's own authority).
    void trust(const QString& caPem)
    {
        QFile f(caPem);
        if (f.open(QIODevice::ReadOnly))
            m_ssl.setCaCertificates(QSslCertificate::fromData(f.readAll()));
        m_trusted = true;
    }

    // Sends the form whose action ends with action and whose texts hold
    // label (the first one of that action without label), with the fields
    // typed; fields named in typed override the page's values.
    bool submit(const QString& action, const QList<QPair<QString, QString>>& typed = {}, const QString& label = QString())
    {
        for (const Form& f : forms()) {
            if (!f.action.endsWith(action) || (!label.isEmpty() && !f.labels.join('|').contains(label)))
                continue;
            QUrlQuery query;
            QStringList overridden;
            for (const auto& t : typed)
                overridden << t.first;
            for (const auto& v : f.values)
                if (!overridden.contains(v.first))
                    query.addQueryItem(v.first, QString::fromLatin1(QUrl::toPercentEncoding(v.second)));
            for (const auto& t : typed)
                query.addQueryItem(t.first, QString::fromLatin1(QUrl::toPercentEncoding(t.second)));
            const QUrl target = m_url.resolved(QUrl(f.action));
            if (f.method == QLatin1String("get")) {
                QUrl withQuery = target;
                withQuery.setQuery(query);
                return open(withQuery);
            }
            QNetworkRequest request(target);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
            return load(request, query.query(QUrl::FullyEncoded).toUtf8(), true);
        }
        m_error = QStringLiteral("kein Formular %1 %2").arg(action, label);
        return false;
    }

    // Sends an arbitrary body to the address (a forged form, for instance).
    bool post(const QUrl& url, const QByteArray& body)
    {
        QNetworkRequest request(m_url.resolved(url));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        return load(request, body, true);
    }

    QList<Form> forms() const
    {
        QList<Form> out;
        const QDomNodeList list = m_doc.elementsByTagName(QStringLiteral("form"));
        for (int i = 0; i < list.size(); ++i) {
            const QDomElement e = list.at(i).toElement();
            Form f;
            f.action = e.attribute(QStringLiteral("action"));
            f.method = e.attribute(QStringLiteral("method"), QStringLiteral("get")).toLower();
            const QDomNodeList inputs = e.elementsByTagName(QStringLiteral("input"));
            for (int k = 0; k < inputs.size(); ++k) {
                const QDomElement in = inputs.at(k).toElement();
                const QString type = in.attribute(QStringLiteral("type"), QStringLiteral("text"));
                if (type == QLatin1String("hidden")
                    || (type == QLatin1String("checkbox") && in.hasAttribute(QStringLiteral("checked"))))
                    f.values << qMakePair(in.attribute(QStringLiteral("name")), in.attribute(QStringLiteral("value")));
                else if (type == QLatin1String("text") || type == QLatin1String("password"))
                    f.fields << in.attribute(QStringLiteral("name"));
            }
            for (const QString& tag : {QStringLiteral("label"), QStringLiteral("button")}) {
                const QDomNodeList texts = e.elementsByTagName(tag);
                for (int k = 0; k < texts.size(); ++k)
                    f.labels << texts.at(k).toElement().text().simplified();
            }
            out << f;
        }
        return out;
    }

    // The page's text as a reader sees it (no markup).
    QString text() const { return m_doc.documentElement().elementsByTagName(QStringLiteral("body")).at(0).toElement().text(); }
    QByteArray html() const { return m_html; }
    int status() const { return m_status; }
    QUrl url() const { return m_url; }
    QString error() const { return m_error; }
    bool saveTo(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(m_html) == m_html.size();
    }

private:
    bool load(QNetworkRequest request, const QByteArray& body, bool isPost)
    {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        if (m_trusted)
            request.setSslConfiguration(m_ssl);
        QNetworkReply* reply = isPost ? m_net.post(request, body) : m_net.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_url = reply->url();
        m_html = reply->isFinished() ? reply->readAll() : QByteArray();
        reply->deleteLater();
        QString why;
        int line = 0;
        m_doc = QDomDocument();
        if (!m_doc.setContent(m_html, &why, &line)) {
            m_error = QStringLiteral("Seite nicht lesbar (%1, Zeile %2): %3").arg(why).arg(line).arg(QString::fromUtf8(m_html.left(300)));
            return false;
        }
        m_error.clear();
        return m_status == 200;
    }

    QNetworkAccessManager m_net;
    QSslConfiguration m_ssl = QSslConfiguration::defaultConfiguration();
    bool m_trusted = false;
    QDomDocument m_doc;
    QByteArray m_html;
    QUrl m_url;
    int m_status = 0;
    QString m_error;
};
