#pragma once
// Definitions kept by the platform under a name (resources of type XMLRES).
#include <QString>

class QDomDocument;

class kxXmlDocument
{
public:
    // Reads the definition `name` into `doc`; false (doc empty) when there
    // is none or it is not well-formed.
    static bool readXml(const QString& name, QDomDocument& doc);
};
