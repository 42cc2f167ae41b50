#include "duilib/UIDlgBuilder.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "duilib/UICombo.h"
#include "duilib/UIEdit.h"
#include "duilib/UIGifAnim.h"
#include "duilib/UIRichEdit.h"
#include "duilib/UISlider.h"
#include "duilib/UIManager.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

#include <memory>

namespace DuiLib {

namespace {

constexpr int kMaxDepth = 64;
constexpr int kMaxElements = 100000;
constexpr int kMaxIncludeDepth = 8;
constexpr qint64 kMaxSkinBytes = 8 << 20;

std::wstring w(const QStringRef &s)
{
    return s.toString().toStdWString();
}

void applyAttributes(CControlUI *control, const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &a : attributes)
        control->SetAttribute(w(a.name()).c_str(), w(a.value()).c_str());
}

void applyWindowAttributes(CPaintManagerUI *manager, const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &a : attributes) {
        const QString name = a.name().toString();
        const QString value = a.value().toString();
        if (name == QLatin1String("size")) {
            const SIZE s = parseSize(value);
            manager->SetInitSize(s.cx, s.cy);
        } else if (name == QLatin1String("caption")) {
            manager->SetCaptionRect(parseRect(value));
        } else if (name == QLatin1String("sizebox")) {
            manager->SetSizeBox(parseRect(value));
        } else if (name == QLatin1String("mininfo")) {
            const SIZE s = parseSize(value);
            manager->SetMinInfo(s.cx, s.cy);
        } else if (name == QLatin1String("roundcorner")) {
            const SIZE s = parseSize(value);
            manager->SetRoundCorner(s.cx, s.cy);
        } else if (name == QLatin1String("defaultfontcolor")) {
            manager->SetDefaultFontColor(parseColor(value));
        } else if (name == QLatin1String("linkfontcolor")) {
            manager->SetDefaultLinkFontColor(parseColor(value));
        }
    }
}

void addFont(CPaintManagerUI *manager, const QXmlStreamAttributes &a)
{
    const std::wstring face = a.value(QLatin1String("name")).toString().toStdWString();
    const int size = a.value(QLatin1String("size")).toInt();
    const bool bold = parseBool(a.value(QLatin1String("bold")).toString());
    const bool underline = parseBool(a.value(QLatin1String("underline")).toString());
    const bool italic = parseBool(a.value(QLatin1String("italic")).toString());
    if (parseBool(a.value(QLatin1String("default")).toString()))
        manager->SetDefaultFont(face.c_str(), size > 0 ? size : 12, bold, underline, italic);
    manager->AddFont(face.c_str(), size > 0 ? size : 12, bold, underline, italic);
}

} // namespace

CControlUI *CDialogBuilder::CreateStandardControl(const QString &tag)
{
    const QString t = tag.toLower();
    if (t == QLatin1String("control"))
        return new CControlUI;
    if (t == QLatin1String("container"))
        return new CContainerUI;
    if (t == QLatin1String("verticallayout"))
        return new CVerticalLayoutUI;
    if (t == QLatin1String("horizontallayout"))
        return new CHorizontalLayoutUI;
    if (t == QLatin1String("tablayout"))
        return new CTabLayoutUI;
    if (t == QLatin1String("label"))
        return new CLabelUI;
    if (t == QLatin1String("text"))
        return new CTextUI;
    if (t == QLatin1String("button"))
        return new CButtonUI;
    if (t == QLatin1String("option"))
        return new COptionUI;
    if (t == QLatin1String("checkbox"))
        return new CCheckBoxUI;
    if (t == QLatin1String("progress"))
        return new CProgressUI;
    if (t == QLatin1String("edit"))
        return new CEditUI;
    if (t == QLatin1String("richedit"))
        return new CRichEditUI;
    if (t == QLatin1String("gifanim"))
        return new CGifAnimUI;
    if (t == QLatin1String("slider"))
        return new CSliderUI;
    if (t == QLatin1String("combo"))
        return new CComboUI;
    if (t == QLatin1String("listlabelelement"))
        return new CListLabelElementUI;
    return nullptr;
}

CControlUI *CDialogBuilder::Create(LPCTSTR xml, LPCTSTR, IDialogBuilderCallback *callback, CPaintManagerUI *manager,
                                   CControlUI *parent)
{
    m_error.clear();
    m_elements = 0;
    const QString text = QString::fromWCharArray(xml ? xml : L"").trimmed();
    QByteArray bytes;
    if (text.startsWith(QLatin1Char('<'))) {
        bytes = text.toUtf8();
    } else {
        const QString path = CPaintManagerUI::resolveResource(text);
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxSkinBytes) {
            m_error = QStringLiteral("cannot read the skin file %1").arg(text);
            qWarning().noquote() << "CDialogBuilder:" << loggedMessage(m_error);
            return nullptr;
        }
        bytes = file.readAll();
    }
    return parse(bytes, callback, manager, parent, 0);
}

CControlUI *CDialogBuilder::parse(const QByteArray &xml, IDialogBuilderCallback *callback, CPaintManagerUI *manager,
                                  CControlUI *parent, int includeDepth)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    if (!reader.isStartElement()) {
        m_error = reader.hasError() ? reader.errorString() : QStringLiteral("no element");
        qWarning().noquote() << "CDialogBuilder: malformed skin:" << loggedMessage(m_error);
        return nullptr;
    }
    CControlUI *root = nullptr;
    if (reader.name().compare(QLatin1String("Window"), Qt::CaseInsensitive) == 0) {
        if (manager)
            applyWindowAttributes(manager, reader.attributes());
        root = parseControls(reader, callback, manager, parent, includeDepth, 1);
    } else {
        // A skin part without a window: its one root control.
        root = parseControls(reader, callback, manager, parent, includeDepth, 0);
    }
    if (reader.hasError()) {
        m_error = QStringLiteral("%1 at line %2").arg(reader.errorString(), QString::number(reader.lineNumber()));
        qWarning().noquote() << "CDialogBuilder: malformed skin:" << loggedMessage(m_error);
        if (!parent) {
            delete root;
            return nullptr;
        }
    }
    return root;
}

// Reads the elements inside the current one (depth > 0), or the current element itself
// (depth 0); returns the first control made.
CControlUI *CDialogBuilder::parseControls(QXmlStreamReader &reader, IDialogBuilderCallback *callback,
                                          CPaintManagerUI *manager, CControlUI *parent, int includeDepth, int depth)
{
    CControlUI *first = nullptr;
    auto handleElement = [&](const QString &tag, const QXmlStreamAttributes &attributes) -> bool {
        if (++m_elements > kMaxElements || depth > kMaxDepth) {
            reader.raiseError(QStringLiteral("the skin is nested or sized beyond the kit's limits"));
            return false;
        }
        if (tag.compare(QLatin1String("Font"), Qt::CaseInsensitive) == 0) {
            if (manager)
                addFont(manager, attributes);
            reader.skipCurrentElement();
            return true;
        }
        if (tag.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0) {
            if (manager)
                manager->AddDefaultAttributeList(attributes.value(QLatin1String("name")).toString().toStdWString().c_str(),
                                                 attributes.value(QLatin1String("value")).toString().toStdWString().c_str());
            reader.skipCurrentElement();
            return true;
        }
        if (tag.compare(QLatin1String("Image"), Qt::CaseInsensitive) == 0) {
            reader.skipCurrentElement();
            return true;
        }
        if (tag.compare(QLatin1String("Include"), Qt::CaseInsensitive) == 0) {
            const QString source = attributes.value(QLatin1String("source")).toString();
            const int count = qBound(1, attributes.value(QLatin1String("count")).toInt(), 64);
            reader.skipCurrentElement();
            if (includeDepth >= kMaxIncludeDepth) {
                qWarning().noquote() << "CDialogBuilder: includes nested too deep at" << loggedMessage(source);
                return true;
            }
            QFile file(CPaintManagerUI::resolveResource(source));
            if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSkinBytes) {
                qWarning().noquote() << "CDialogBuilder: cannot include" << loggedMessage(source);
                return true;
            }
            const QByteArray part = file.readAll();
            for (int i = 0; i < count; ++i) {
                CDialogBuilder inner;
                inner.m_elements = m_elements;
                CControlUI *c = inner.parse(part, callback, manager, parent, includeDepth + 1);
                m_elements = inner.m_elements;
                if (c && !parent && !first)
                    first = c;
                else if (c && !parent)
                    delete c;
            }
            return true;
        }
        CControlUI *control = callback ? callback->CreateControl(tag.toStdWString().c_str()) : nullptr;
        if (!control)
            control = CreateStandardControl(tag);
        if (!control) {
            qWarning().noquote() << "CDialogBuilder: unknown control" << loggedMessage(tag) << "skipped";
            reader.skipCurrentElement();
            return true;
        }
        std::unique_ptr<CControlUI> owned(control);
        if (manager) {
            if (LPCTSTR defaults = manager->GetDefaultAttributeList(tag.toStdWString().c_str()))
                control->ApplyAttributeList(defaults);
        }
        // Attributes before the control joins its parent and manager: a skin's state (an option's
        // "selected") is set quietly, with no notification to a window still loading.
        applyAttributes(control, attributes);
        // Children before the control joins its parent: the tree is whole when it is attached.
        auto *container = static_cast<CContainerUI *>(control->GetInterface(L"IContainer"));
        if (container) {
            parseControls(reader, callback, manager, container, includeDepth, depth + 1);
        } else {
            // A leaf's children are ignored.
            int nested = 0;
            while (!reader.atEnd()) {
                reader.readNext();
                if (reader.isStartElement())
                    ++nested;
                else if (reader.isEndElement() && nested-- == 0)
                    break;
            }
        }
        if (reader.hasError())
            return false;
        if (parent) {
            auto *parentContainer = static_cast<CContainerUI *>(parent->GetInterface(L"IContainer"));
            if (!parentContainer || !parentContainer->Add(control))
                return true; // owned goes
            owned.release();
            if (!first)
                first = control;
        } else if (!first) {
            first = owned.release();
        }
        return true;
    };

    if (depth == 0) {
        const QString tag = reader.name().toString();
        handleElement(tag, reader.attributes());
        return first;
    }
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement())
            break;
        if (!reader.isStartElement())
            continue;
        if (!handleElement(reader.name().toString(), reader.attributes()))
            break;
    }
    return first;
}

} // namespace DuiLib
