// A serialiser of twelve element types, and its reading form over a block
// reader. Elements are read in stored order, without byte swapping.
#pragma once

#include <cstdint>

// A declaration is enough here, since the header only stores and passes pointers to it.
class BlockReader;

// One interface for both directions: code that describes a structure through Serialize calls can
// ask IsReading or IsWriting where the two differ. A derived class has to supply the
// single-element forms and may replace the array forms with faster ones. Overriding one overload
// hides the others of that name when calling through the derived type, so a subclass should
// redeclare the whole set.
class TypedStream
{
public:
    // These codes reach a listener as plain numbers, so changing one changes what listeners
    // receive. Among the integers, each signed type is even and its unsigned partner is one
    // higher.
    enum Type : uint32_t
    {
        Type_Int8 = 0,
        Type_UInt8 = 1,
        Type_Int16 = 2,
        Type_UInt16 = 3,
        Type_Int32 = 4,
        Type_UInt32 = 5,
        Type_Int64 = 6,
        Type_UInt64 = 7,
        Type_Float = 8,
        Type_Double = 9,
        Type_Bool = 10, // one byte
        Type_Char = 11,
    };

    // Has to be spelled out, because declaring the copy constructor below suppresses the implicit
    // default one.
    TypedStream() = default;
    TypedStream(const TypedStream&) = delete;
    TypedStream& operator=(const TypedStream&) = delete;
    // Virtual, so a stream can be deleted through a base pointer.
    virtual ~TypedStream() = default;

    virtual bool IsReading() const = 0;
    virtual bool IsWriting() const = 0;

    // count elements stored stride bytes apart; returns the elements done.
    // The base serialises them one by one.
    virtual uint32_t SerializeArray(char* data, uint32_t count, uint32_t stride);
    // Separate from the uint8_t form, because an implementation may have to convert the bytes into
    // valid booleans.
    virtual uint32_t SerializeArray(bool* data, uint32_t count, uint32_t stride);
    virtual uint32_t SerializeArray(double* data, uint32_t count, uint32_t stride);
    virtual uint32_t SerializeArray(float* data, uint32_t count, uint32_t stride);
    virtual uint32_t SerializeArray(uint64_t* data, uint32_t count, uint32_t stride);
    virtual uint32_t SerializeArray(int64_t* data, uint32_t count, uint32_t stride);
    virtual uint32_t SerializeArray(uint32_t* data, uint32_t count, uint32_t stride);
    virtual uint32_t SerializeArray(int32_t* data, uint32_t count, uint32_t stride);
    virtual uint32_t SerializeArray(uint16_t* data, uint32_t count, uint32_t stride);
    virtual uint32_t SerializeArray(int16_t* data, uint32_t count, uint32_t stride);
    virtual uint32_t SerializeArray(uint8_t* data, uint32_t count, uint32_t stride);
    virtual uint32_t SerializeArray(int8_t* data, uint32_t count, uint32_t stride);

    // One element; false when the stream ran out.
    virtual bool Serialize(char* element) = 0;
    virtual bool Serialize(bool* element) = 0;
    virtual bool Serialize(double* element) = 0;
    virtual bool Serialize(float* element) = 0;
    virtual bool Serialize(uint64_t* element) = 0;
    virtual bool Serialize(int64_t* element) = 0;
    virtual bool Serialize(uint32_t* element) = 0;
    virtual bool Serialize(int32_t* element) = 0;
    virtual bool Serialize(uint16_t* element) = 0;
    virtual bool Serialize(int16_t* element) = 0;
    virtual bool Serialize(uint8_t* element) = 0;
    virtual bool Serialize(int8_t* element) = 0;
};

// Told about every element or array before it is read.
class TypedStreamListener
{
public:
    virtual ~TypedStreamListener() = default;
    // The argument comes unchanged from the reader's BeginSection.
    virtual void BeginSection(uint32_t argument) = 0;
    virtual void EndSection() = 0;
    virtual void Reset() = 0;
    // The position is the block reader's before the read, and count is 1 for a single element. For
    // an array it is the number asked for, which can be more than the stream still holds.
    virtual void OnData(uint32_t position, uint32_t type, uint32_t count) = 0;
};

// Reads elements through a block reader and reports each request to an optional listener. It owns
// neither object. All twelve types are overridden in both forms, so the base's element-by-element
// loop is not used here.
class TypedBlockReader : public TypedStream
{
public:
    // The reader must not be null and must outlive this object, as reads use it without a check.
    // Leaving the listener out just turns the reports off.
    explicit TypedBlockReader(BlockReader* reader, TypedStreamListener* listener = nullptr)
        : m_pReader(reader), m_pListener(listener)
    {
    }

    bool IsReading() const override { return true; }
    bool IsWriting() const override { return false; }

    // Arrays go through one packed read when the stride is the element size.
    uint32_t SerializeArray(char* data, uint32_t count, uint32_t stride) override;
    // Every non-zero byte becomes 1.
    uint32_t SerializeArray(bool* data, uint32_t count, uint32_t stride) override;
    uint32_t SerializeArray(double* data, uint32_t count, uint32_t stride) override;
    uint32_t SerializeArray(float* data, uint32_t count, uint32_t stride) override;
    uint32_t SerializeArray(uint64_t* data, uint32_t count, uint32_t stride) override;
    uint32_t SerializeArray(int64_t* data, uint32_t count, uint32_t stride) override;
    uint32_t SerializeArray(uint32_t* data, uint32_t count, uint32_t stride) override;
    uint32_t SerializeArray(int32_t* data, uint32_t count, uint32_t stride) override;
    uint32_t SerializeArray(uint16_t* data, uint32_t count, uint32_t stride) override;
    uint32_t SerializeArray(int16_t* data, uint32_t count, uint32_t stride) override;
    uint32_t SerializeArray(uint8_t* data, uint32_t count, uint32_t stride) override;
    uint32_t SerializeArray(int8_t* data, uint32_t count, uint32_t stride) override;

    bool Serialize(char* element) override;
    // Any non-zero byte reads as true.
    bool Serialize(bool* element) override;
    bool Serialize(double* element) override;
    bool Serialize(float* element) override;
    bool Serialize(uint64_t* element) override;
    bool Serialize(int64_t* element) override;
    bool Serialize(uint32_t* element) override;
    bool Serialize(int32_t* element) override;
    bool Serialize(uint16_t* element) override;
    bool Serialize(int16_t* element) override;
    bool Serialize(uint8_t* element) override;
    bool Serialize(int8_t* element) override;

    // Passed on to the listener, when there is one.
    virtual void BeginSection(uint32_t argument);
    virtual void EndSection();
    virtual void Reset();

    // Reading directly through this pointer moves the shared position but tells the listener
    // nothing.
    BlockReader* GetReader() const { return m_pReader; }

private:
    // Called ahead of the read by both helpers below, so every typed read is reported once.
    void Tell(uint32_t type, uint32_t count);
    // Reads one element of 1, 2 or 4 bytes; any other size is read as 8.
    bool Element(void* element, uint32_t size, uint32_t type);
    // Takes the stride in bytes and returns the element count the block reader reports.
    uint32_t Array(void* data, uint32_t count, uint32_t stride, uint32_t size, uint32_t type);

    // Not owned; the destructor leaves it alone.
    BlockReader* m_pReader;
    // Not owned either; null when nobody listens, which is why each use tests it.
    TypedStreamListener* m_pListener;
};
