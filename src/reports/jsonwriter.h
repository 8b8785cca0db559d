// A small JSON text writer that keeps number tokens exactly as given, which QJsonDocument
// cannot: it holds numbers as doubles. Output is UTF-8, indented by two blanks.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

class JsonWriter
{
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The name of the next member; only inside an object.
    void key(QStringView name);
    void string(QStringView text);
    // A finished token: a number, true, false or null.
    void token(QByteArrayView text);
    void null() { token("null"); }

    // The text written so far, ended by a line break once the outermost value is closed.
    QByteArray take();

    // `text` as a JSON string literal, quotes included.
    static QByteArray quoted(QStringView text);

private:
    void beforeValue();
    void newLine();

    struct Level
    {
        bool array = false;
        bool empty = true;
    };
    QByteArray m_out;
    QList<Level> m_levels;
    bool m_afterKey = false;
};
