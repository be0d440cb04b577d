#pragma once
// CollectionUtilities: ordered selections (variations) of a list, and lazy prepend and
// remove-one on sequences. Every result is lazy: it is computed while it is walked.

#include "utilities/sequence.h"

#include <vector>

namespace Orvale::Utilities::Collections {

class CollectionUtilities {
public:
    /// Lazily yields `first`, then every element of `rest`.
    template <class T>
    static Sequence<T> Prepend(Sequence<T> rest, T first) {
        co_yield first;
        for (const T& v : rest)
            co_yield v;
    }

    /// Lazily yields the elements of `from` in order, leaving out only the first one equal to `item`.
    template <class T>
    static Sequence<T> Remove(Sequence<T> from, T item) {
        bool removed = false;
        for (const T& v : from) {
            if (!removed && v == item) {
                removed = true;
                continue;
            }
            co_yield v;
        }
    }

    /// The ordered selections of `length` elements of `items` in the order of `items`, where a
    /// selection never holds an element equal to one already in it (every copy of a chosen value is
    /// left out of the rest). Shorter when the elements run out first; a negative `length` gives
    /// every full-length permutation; `length` 0 or no items give exactly one empty selection.
    template <class T>
    static Sequence<std::vector<T>> GetVariationsWithoutDuplicates(std::vector<T> items, int length) {
        return Variations(std::move(items), length, true);
    }

    /// The same, except that only the first element equal to the chosen one leaves the rest, so
    /// equal values may appear more than once in a selection.
    template <class T>
    static Sequence<std::vector<T>> GetVariations(std::vector<T> items, int length) {
        return Variations(std::move(items), length, false);
    }

private:
    template <class T>
    static Sequence<T> Each(std::vector<T> items) {
        for (const T& v : items)
            co_yield v;
    }

    template <class T>
    static Sequence<std::vector<T>> Variations(std::vector<T> items, int length, bool withoutDuplicates) {
        if (length == 0 || items.empty()) {
            std::vector<T> none;
            co_yield none;
            co_return;
        }
        for (const T& e : items) {
            std::vector<T> rest;
            if (withoutDuplicates) {
                for (const T& v : items)
                    if (!(v == e))
                        rest.push_back(v);
            } else {
                rest = Remove(Each(items), e).ToVector();
            }
            for (const std::vector<T>& tail : Variations(std::move(rest), length - 1, withoutDuplicates)) {
                std::vector<T> selection = Prepend(Each(tail), e).ToVector();
                co_yield selection;
            }
        }
    }
};

} // namespace Orvale::Utilities::Collections
