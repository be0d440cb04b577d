#pragma once
// STuple<T1, T2>: a pair that scene data can hold; `Item1` and `Item2` read and write the fields a
// concrete subclass keeps in scene data. STupleIntInt ("Orvale.Utilities.Collections.STupleIntInt")
// keeps two integers as `item1` and `item2`. Nothing is kept apart from those fields, so the pair
// needs no scene-data hooks: a clone copies the fields themselves.

#include <cstdint>

namespace Orvale::Utilities::Collections {

template <class T1, class T2>
class STuple {
public:
    virtual ~STuple() = default;
    virtual T1 SerializedItem1() const = 0;
    virtual void SetSerializedItem1(T1 value) = 0;
    virtual T2 SerializedItem2() const = 0;
    virtual void SetSerializedItem2(T2 value) = 0;

    T1 Item1() const { return SerializedItem1(); }
    void SetItem1(T1 value) { SetSerializedItem1(value); }
    T2 Item2() const { return SerializedItem2(); }
    void SetItem2(T2 value) { SetSerializedItem2(value); }
};

class STupleIntInt : public STuple<int32_t, int32_t> {
public:
    STupleIntInt() = default;
    STupleIntInt(int32_t first, int32_t second) : item1(first), item2(second) {}

    int32_t SerializedItem1() const override { return item1; }
    void SetSerializedItem1(int32_t value) override { item1 = value; }
    int32_t SerializedItem2() const override { return item2; }
    void SetSerializedItem2(int32_t value) override { item2 = value; }

    int32_t item1 = 0;
    int32_t item2 = 0;
};

} // namespace Orvale::Utilities::Collections
