/*
 * Hands the request on to the resource module's XML reader.
 */
#include "kxxmldocument.h"

#include "resourcemodule.h"

#include <QDomDocument>

bool kxXmlDocument::readXml(const QString& name, QDomDocument& doc)
{
    return KLT::global::readXmlDocument(name, doc);
}
