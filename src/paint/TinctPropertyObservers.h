#pragma once

// Change callbacks on the properties of a gradient or one of its stops, with
// the old and the new value. A view registers under its own address and
// removes everything it registered by that address. Main thread only.

#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class TinctPropertyObservers {
public:
    // The object whose property changed, the property's name, old and new value.
    using Callback = std::function<void(const void* object, const QString& property, const QVariant& oldValue,
                                        const QVariant& newValue)>;

    void addObserver(const void* observer, const QString& property, Callback callback)
    {
        m_entries.push_back({observer, property, std::move(callback)});
    }

    void removeObserver(const void* observer)
    {
        std::erase_if(m_entries, [observer](const Entry& entry) { return entry.observer == observer; });
    }

    void notify(const void* object, const QString& property, const QVariant& oldValue, const QVariant& newValue) const
    {
        // A callback may tear its own registration down.
        const std::vector<Entry> entries = m_entries;
        for (const Entry& entry : entries) {
            if (entry.property == property)
                entry.callback(object, property, oldValue, newValue);
        }
    }

private:
    struct Entry {
        const void* observer;
        QString property;
        Callback callback;
    };
    std::vector<Entry> m_entries;
};
