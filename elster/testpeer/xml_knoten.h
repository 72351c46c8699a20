#pragma once
// libxml2 node helpers of the test peer's checks (kept apart from the
// production XML code on purpose: the peer checks with its own means).

#include <libxml/tree.h>

#include <QByteArray>

namespace elster::testpeer {

inline bool heisst(const xmlNode *n, const char *name)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name);
}

// The first child element of that name.
inline xmlNode *kind(xmlNode *eltern, const char *name)
{
    for (xmlNode *n = eltern ? eltern->children : nullptr; n; n = n->next)
        if (heisst(n, name))
            return n;
    return nullptr;
}

inline QByteArray text(xmlNode *n)
{
    if (!n)
        return {};
    xmlChar *t = xmlNodeGetContent(n);
    QByteArray r(reinterpret_cast<const char *>(t));
    xmlFree(t);
    return r;
}

} // namespace elster::testpeer
