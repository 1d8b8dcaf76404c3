#pragma once

#include <QList>

#include <iterator>
#include <type_traits>
#include <utility>

namespace strovane {

// The elements in their input order, each kept unless an element already kept has an equal key
// (`==` on the results of `key`). Quadratic: meant for short lists such as the data sources.
template <class Range, class KeyFn> auto distinctBy(const Range& items, KeyFn key) {
    using Element = std::decay_t<decltype(*std::begin(items))>;
    using Key = std::decay_t<decltype(key(std::declval<const Element&>()))>;
    QList<Element> kept;
    QList<Key> keys;
    for (const Element& item : items) {
        Key k = key(item);
        bool seen = false;
        for (const Key& other : keys) {
            if (other == k) {
                seen = true;
                break;
            }
        }
        if (!seen) {
            kept.append(item);
            keys.append(std::move(k));
        }
    }
    return kept;
}

} // namespace strovane
