// Reading the save stream: first it is taken apart into objects by id (no recursion: nested
// objects go on an explicit, capped stack), then the record is built from the objects reachable
// from the root. Any object order, record kinds and ids another writer may use are taken;
// nothing of the record is handed out unless the whole stream passes.

#include <array>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "game/state/BinaryFormatter.h"
#include "game/state/SaveRecords.h"

namespace td {

using namespace savestream;

namespace {
// Names quoted from a damaged file may hold any byte; the message reaches terminals and logs.
std::string Printable(const std::string& text) {
  // Backslash is escaped along with the non-printing bytes, so an escape in the message cannot be
  // mistaken for text from the file. A newline, byte 0x0A, comes out as the four characters \x0a.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and the
    // shift below would index outside kHex.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f && u != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}
}  // namespace

SaveFormatError::SaveFormatError(const std::string& fault, size_t offset)
    : std::runtime_error(Printable(fault) + " at byte " + std::to_string(offset)), offset_(offset) {}

namespace {

// The limit counts frames on stack_, which are class objects and non-primitive arrays still
// waiting for values. A root holding its level table inline, with an entry inline in that, needs
// three; references to objects stored elsewhere add no depth.
constexpr size_t kMaxNesting = 16;
constexpr int kMaxArrayRank = 32;

struct MemberType {
  uint8_t binaryType = kTypeObject;
  uint8_t primitive = 0;  // for kTypePrimitive and kTypePrimitiveArray
};

// Objects refer to a layout by index, so several can share one. When typed is true, types runs
// parallel to members; otherwise it stays empty and each member value carries its own record byte.
struct ClassLayout {
  std::string name;
  std::vector<std::string> members;
  bool typed = false;  // member types known; primitives then come as raw values
  std::vector<MemberType> types;
};

// A tagged value: primitive and number mean something only for Primitive, ref only for Reference.
// A default Value is a single null, which the kObjectNull case relies on.
struct Value {
  enum class Kind : uint8_t { Null, Primitive, Reference };
  Kind kind = Kind::Null;
  uint8_t primitive = 0;
  uint32_t nullCount = 1;  // empty slots covered by one null record (array elements)
  // ReadPrimitive sets this for kBoolean and kInt32 only. Other primitives are skipped and leave
  // 0, so the type must be checked before the number is used, as Int and Bool do.
  int64_t number = 0;      // Boolean and integer primitives
  int32_t ref = 0;
  size_t offset = 0;
};

struct Object {
  enum class Kind : uint8_t { Class, Array, String };
  Kind kind = Kind::Class;
  size_t offset = 0;
  size_t layout = 0;          // Class: index into the layouts
  // Class values follow the order of layout.members. For an array this can be shorter than length,
  // because one entry may stand for a whole run of nulls.
  std::vector<Value> values;  // Class members; elements of a non-primitive array
  // Array
  uint32_t length = 0;
  bool singleDimensional = false;  // one dimension starting at 0
  bool primitiveElements = false;
  uint8_t elementPrimitive = 0;
  size_t dataOffset = 0;  // primitive elements stay in the stream
};

// A forward reader over bytes it does not own. The reading methods check the bytes left before
// moving, so pos_ never passes the end and remaining() cannot wrap. At() has no check: its caller
// must know that the offset lies inside the stream.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t pos() const { return pos_; }
  size_t remaining() const { return bytes_.size() - pos_; }
  uint8_t At(size_t offset) const { return bytes_[offset]; }

  void Need(size_t n, const char* what) const {
    // Comparing with the bytes left, rather than adding n to pos_, keeps a huge n from overflowing
    // the sum.
    if (n > remaining()) throw SaveFormatError(std::string("stream cut short in ") + what, pos_);
  }
  void Skip(size_t n, const char* what) {
    Need(n, what);
    pos_ += n;
  }
  uint8_t U8(const char* what) {
    Need(1, what);
    return bytes_[pos_++];
  }
  int32_t I32(const char* what) {
    Need(4, what);
    uint32_t u = 0;
    // Low byte first, gathered in an unsigned value so that shifting into the top bit is well
    // defined: 01 00 00 00 gives 1, FF FF FF FF gives -1.
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(u);
  }
  // A count or length: never negative, and each counted item takes at least minBytes.
  uint32_t Count(const char* what, size_t minBytes) {
    const size_t at = pos_;
    const int32_t n = I32(what);
    if (n < 0) throw SaveFormatError(std::string("negative ") + what, at);
    // The product is taken in 64 bits so it cannot wrap. Passing minBytes 0 turns the test off,
    // which array lengths need: a null run lets a few bytes stand for many elements.
    if (minBytes && static_cast<uint64_t>(n) * minBytes > remaining())
      throw SaveFormatError(std::string(what) + " " + std::to_string(n) + " exceeds the bytes left", at);
    return static_cast<uint32_t>(n);
  }
  size_t StringLength(const char* what) {
    const size_t at = pos_;
    uint32_t length = 0;
    // The length comes in groups of seven bits, lowest first, with the high bit set while more
    // follow. AC 02 gives 0x2C + (2 << 7) = 300.
    for (int i = 0;; ++i) {
      const uint8_t b = U8(what);
      // The fifth byte may add only bits 28 to 30, so the length stays within 31 bits. The mask
      // also refuses its continuation bit, which ends the loop after five bytes at the latest.
      if (i == 4 && (b & 0xF8)) throw SaveFormatError(std::string("bad length prefix of ") + what, at);
      length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;
    }
    if (length > remaining())
      throw SaveFormatError(std::string(what) + " length " + std::to_string(length) + " exceeds the bytes left", at);
    return length;
  }
  std::string String(const char* what) {
    const size_t n = StringLength(what);
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  // StringLength itself moves pos_ past the prefix. The right side of += is evaluated first, so
  // the length is added to the moved position.
  void SkipString(const char* what) { pos_ += StringLength(what); }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// Code 4 is a gap in the primitive codes, and 17 falls between kUInt64 and kPrimitiveString; both
// are refused.
bool KnownPrimitive(uint8_t type) { return (type >= kBoolean && type <= kUInt64 && type != 4) || type == kPrimitiveString; }

// Bytes of one value of a fixed-size primitive type, 0 for the variable-size ones.
size_t PrimitiveSize(uint8_t type) {
  switch (type) {
    case kBoolean:
    case kByte:
    case kSByte: return 1;
    case kInt16:
    case kUInt16: return 2;
    case kInt32:
    case kUInt32:
    case kSingle: return 4;
    case kInt64:
    case kUInt64:
    case kDouble:
    case kTimeSpan:
    case kDateTime: return 8;
    // kChar, kDecimal and kPrimitiveString end here and have their own cases in ReadPrimitive. A
    // fixed-size type accepted by KnownPrimitive but absent from this switch would be skipped as 0
    // bytes and put the reader out of step.
    default: return 0;
  }
}

// Works in two phases over one stream: ReadRecords fills the tables of objects, layouts and ids,
// then BuildGameData reads them without changing anything. The tables are not reset between calls,
// so an instance serves for one Read.
class StreamReader {
 public:
  explicit StreamReader(std::span<const uint8_t> bytes) : c_(bytes) {}

  GameData Read() {
    ReadRecords();
    return BuildGameData();
  }

 private:
  struct Frame {
    // An index into objects_, not a pointer, because the vector may move its contents while this
    // frame waits for a nested object.
    size_t object;
    size_t next = 0;  // members read, or array slots filled
  };

  // -- stream structure ----------------------------------------------------------------------

  void ReadRecords() {
    if (c_.remaining() == 0) throw SaveFormatError("empty stream", 0);
    const size_t headerAt = c_.pos();
    if (c_.U8("record type") != kSerializedStreamHeader)
      throw SaveFormatError("stream does not start with a serialization header", headerAt);
    rootId_ = c_.I32("serialization header");
    c_.I32("serialization header");  // header id: not used by a plain object graph
    const size_t versionAt = c_.pos();
    const int32_t major = c_.I32("serialization header");
    const int32_t minor = c_.I32("serialization header");
    if (major != 1 || minor != 0)
      throw SaveFormatError("unsupported format version " + std::to_string(major) + "." + std::to_string(minor), versionAt);
    // Whether the root exists is known only after all records are read, so the header's position
    // is kept for that error.
    rootAt_ = headerAt;

    for (;;) {
      // While a frame is open, the next bytes belong to its object, so it is served before any
      // top-level record is considered. An end record met in place of a value is therefore refused
      // by ReadPendingValue and cannot close a half-read object.
      if (!stack_.empty()) {
        ReadPendingValue();
        continue;
      }
      const size_t at = c_.pos();
      const uint8_t type = c_.U8("record type");
      switch (type) {
        case kBinaryLibrary: ReadLibrary(at); break;
        case kMessageEnd: FinishStream(); return;
        default:
          if (!IsObjectRecord(type)) throw SaveFormatError("unexpected record type " + std::to_string(type), at);
          ReadObject(type, at);
          break;
      }
    }
  }

  void FinishStream() {
    if (c_.remaining() != 0)
      throw SaveFormatError(std::to_string(c_.remaining()) + " stray bytes after the end record", c_.pos());
    // References are checked only now because they may point forward: the root can name its key
    // array as object 3 before that array's record appears. Once this passes, Resolve finds every
    // referenced id.
    for (const auto& [id, at] : pendingRefs_)
      if (!ids_.contains(id)) throw SaveFormatError("reference to unknown object id " + std::to_string(id), at);
    for (const auto& [id, at] : pendingLibraries_)
      if (!libraries_.contains(id)) throw SaveFormatError("unknown library id " + std::to_string(id), at);
  }

  static bool IsObjectRecord(uint8_t type) {
    // Types 1 to 7 and 15 to 17 define an object. Those between are values, references, nulls, the
    // end record or a library record, and ReadObject cannot take them.
    return (type >= kClassWithId && type <= kBinaryArray) || (type >= kArraySinglePrimitive && type <= kArraySingleString);
  }

  void ReadLibrary(size_t at) {
    const int32_t id = c_.I32("library record");
    c_.SkipString("library name");
    // The library's name is skipped without being compared; only the id is kept. Library ids have
    // their own map, so one may equal an object's id.
    if (!libraries_.emplace(id, at).second) throw SaveFormatError("duplicate library id " + std::to_string(id), at);
  }

  void LibraryReference(size_t at) { pendingLibraries_.emplace_back(c_.I32("library id"), at); }

  // The next member of the class, or the next element of the array, on top of the stack.
  void ReadPendingValue() {
    // Both references below hold only until ReadObject is called, since that can reallocate
    // objects_.
    Frame& frame = stack_.back();
    const Object& object = objects_[frame.object];
    size_t slotsLeft = 1;
    if (object.kind == Object::Kind::Class) {
      const ClassLayout& layout = layouts_[object.layout];
      // A finished object is noticed on the visit after its last value. That also covers a class
      // without members and an array of length 0, which are popped without reading a byte.
      if (frame.next == layout.members.size()) {
        stack_.pop_back();
        return;
      }
      // A typed primitive member has no record byte in front: an Int32 is just its four bytes.
      // Reading a record type here would consume part of the value.
      if (layout.typed && layout.types[frame.next].binaryType == kTypePrimitive) {
        objects_[frame.object].values.push_back(ReadPrimitive(layout.types[frame.next].primitive));
        ++frame.next;
        return;
      }
    } else {
      if (frame.next == object.length) {
        stack_.pop_back();
        return;
      }
      slotsLeft = object.length - frame.next;
    }

    const bool inArray = object.kind == Object::Kind::Array;
    const size_t at = c_.pos();
    const uint8_t type = c_.U8("record type");
    Value value;
    value.offset = at;
    std::optional<size_t> child;
    switch (type) {
      case kBinaryLibrary:
        // The slot is still unfilled, so frame.next stays put and the next call reads the value
        // for the same slot.
        ReadLibrary(at);  // announces the library of the object that follows
        return;
      case kMemberPrimitiveTyped: {
        const size_t typeAt = c_.pos();
        const uint8_t primitive = c_.U8("primitive type");
        if (!KnownPrimitive(primitive)) throw SaveFormatError("bad primitive type " + std::to_string(primitive), typeAt);
        value = ReadPrimitive(primitive);
        // ReadPrimitive replaced the whole Value and set the offset of the bare data, so the
        // record's start is put back for error messages.
        value.offset = at;
        break;
      }
      case kMemberReference: {
        value.kind = Value::Kind::Reference;
        value.ref = c_.I32("member reference");
        if (value.ref <= 0) throw SaveFormatError("reference to invalid object id " + std::to_string(value.ref), at);
        pendingRefs_.emplace_back(value.ref, at);
        break;
      }
      case kObjectNull: break;
      case kObjectNullMultiple256:
      case kObjectNullMultiple: {
        if (!inArray) throw SaveFormatError("null run outside an array", at);
        const int64_t n = type == kObjectNullMultiple256 ? c_.U8("null run") : c_.I32("null run");
        // With length 14 and 10 slots filled, a run of 4 fits and a run of 5 is refused.
        // Overshooting would carry frame.next past the length, and the equality test that ends the
        // array would never succeed.
        if (n < 1 || static_cast<uint64_t>(n) > slotsLeft)
          throw SaveFormatError(
              "null run of " + std::to_string(n) + " does not fit the " + std::to_string(slotsLeft) + " elements left", at);
        value.nullCount = static_cast<uint32_t>(n);
        break;
      }
      default:
        if (!IsObjectRecord(type)) throw SaveFormatError("record type " + std::to_string(type) + " cannot stand for a value", at);
        // The child's frame is held back because the slot is filled through the top of the stack;
        // pushed now, the child would receive the reference to itself.
        child = ReadObject(type, at, /*pushFrame=*/false);
        value.kind = Value::Kind::Reference;
        // An inline object becomes a reference to its own id, so the record-building phase sees
        // one form whether the object was nested or stored separately.
        value.ref = idOf_[*child];
        break;
    }
    // An inline object has grown the object list: look the parent up again, and fill its
    // slot before the nested object's frame goes on the stack.
    Frame& parent = stack_.back();
    // One for an ordinary value, the run's length for a null run, so next counts slots filled and
    // not entries in values.
    parent.next += value.nullCount;
    objects_[parent.object].values.push_back(value);
    if (child) PushFrame(*child, at);
  }

  Value ReadPrimitive(uint8_t primitive) {
    Value v;
    v.kind = Value::Kind::Primitive;
    v.primitive = primitive;
    v.offset = c_.pos();
    switch (primitive) {
      case kBoolean: {
        const uint8_t b = c_.U8("boolean");
        if (b > 1) throw SaveFormatError("boolean byte " + std::to_string(b) + " is neither 0 nor 1", v.offset);
        v.number = b;
        break;
      }
      case kInt32: v.number = c_.I32("32-bit integer"); break;
      case kChar: SkipChar(); break;
      case kDecimal:
      case kPrimitiveString: c_.SkipString("primitive string"); break;
      default: c_.Skip(PrimitiveSize(primitive), "primitive value"); break;
    }
    return v;
  }

  void SkipChar() {
    const size_t at = c_.pos();
    const uint8_t lead = c_.U8("character");
    // The lead byte tells how many bytes follow: 0x41 has none, 0xE2 has two. The result 4 marks a
    // byte that cannot start a character, such as 0x80.
    const size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 4;
    if (extra == 4) throw SaveFormatError("bad UTF-8 character", at);
    c_.Skip(extra, "character");
  }

  // Reads the extra data that a type code calls for. The code's own offset is passed in because,
  // for class members, all codes are read before the first extra item and the cursor has already
  // moved on.
  MemberType ReadTypeInfo(uint8_t binaryType, size_t typeAt) {
    MemberType t;
    t.binaryType = binaryType;
    switch (binaryType) {
      case kTypePrimitive:
      case kTypePrimitiveArray: {
        const size_t at = c_.pos();
        t.primitive = c_.U8("primitive type");
        if (!KnownPrimitive(t.primitive)) throw SaveFormatError("bad primitive type " + std::to_string(t.primitive), at);
        break;
      }
      case kTypeSystemClass: c_.SkipString("class name"); break;
      case kTypeClass: {
        c_.SkipString("class name");
        LibraryReference(c_.pos());
        break;
      }
      case kTypeString:
      case kTypeObject:
      case kTypeObjectArray:
      case kTypeStringArray: break;
      default: throw SaveFormatError("bad binary type " + std::to_string(binaryType), typeAt);
    }
    return t;
  }

  // A class, array or string record; its id is registered, and its values are read through
  // the stack. Returns the object's index.
  size_t ReadObject(uint8_t type, size_t at, bool pushFrame = true) {
    Object object;
    object.offset = at;
    int32_t id = 0;
    size_t lengthAt = 0;
    switch (type) {
      case kClassWithId: id = ReadClassWithId(object); break;
      case kSystemClassWithMembers:
      case kClassWithMembers:
      case kSystemClassWithMembersAndTypes:
      case kClassWithMembersAndTypes: id = ReadClassWithMembers(type, object); break;
      case kBinaryObjectString: {
        object.kind = Object::Kind::String;
        id = c_.I32("object id");
        // The text is dropped because no field of the record is a string. The object is still
        // registered, so references to it resolve.
        c_.SkipString("string value");
        break;
      }
      case kBinaryArray: id = ReadBinaryArray(object, lengthAt); break;
      case kArraySinglePrimitive:
      case kArraySingleObject:
      case kArraySingleString: id = ReadSingleArray(type, object, lengthAt); break;
      default: throw SaveFormatError("unexpected record type " + std::to_string(type), at);
    }
    if (id == 0) throw SaveFormatError("object id 0", at);
    // Raw elements follow the array header directly, so they must be consumed before the next
    // record is read; such an array gets no frame.
    if (object.kind == Object::Kind::Array && object.primitiveElements) ReadPrimitiveElements(object, lengthAt);

    const size_t index = objects_.size();
    // The index is taken before the push, so it names the slot the object is about to fill.
    // objects_ and idOf_ must grow together, as idOf_ is looked up by object index.
    if (!ids_.emplace(id, index).second) throw SaveFormatError("duplicate object id " + std::to_string(id), at);
    objects_.push_back(std::move(object));
    idOf_.push_back(id);
    if (pushFrame) PushFrame(index, at);
    return index;
  }

  // A class object sharing the layout of an earlier one. Each Read... returns the object's id.
  int32_t ReadClassWithId(Object& object) {
    object.kind = Object::Kind::Class;
    const int32_t id = c_.I32("object id");
    const size_t metaAt = c_.pos();
    const int32_t metadataId = c_.I32("metadata id");
    const auto it = ids_.find(metadataId);
    // Only objects already registered can be named, so the layout is known before this object's
    // values are read. The earlier object may itself still be waiting for values.
    if (it == ids_.end() || objects_[it->second].kind != Object::Kind::Class)
      throw SaveFormatError("metadata id " + std::to_string(metadataId) + " names no class record earlier", metaAt);
    // Sharing the layout also shares its typed flag and types. If entry 6 names entry 5, whose
    // members are Int32, Boolean and Int32, its values are nine raw bytes with no names or types
    // repeated.
    object.layout = objects_[it->second].layout;
    return id;
  }

  // A class object with its own layout: names, and for the typed kinds, member types.
  int32_t ReadClassWithMembers(uint8_t type, Object& object) {
    object.kind = Object::Kind::Class;
    ClassLayout layout;
    const int32_t id = c_.I32("object id");
    layout.name = c_.String("class name");
    // Each name takes at least its length byte, so a count above the bytes left is refused before
    // anything is reserved for it.
    const uint32_t count = c_.Count("member count", 1);
    layout.members.reserve(count);
    for (uint32_t i = 0; i < count; ++i) layout.members.push_back(c_.String("member name"));
    layout.typed = type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes;
    if (layout.typed) {
      c_.Need(count, "member types");
      const size_t typesAt = c_.pos();
      std::vector<uint8_t> binaryTypes;
      binaryTypes.reserve(count);
      // The type codes form one block, followed by the extra data of those members that have any.
      // Reading a code and its extra data together would misread any class with more than one
      // member that has such data.
      for (uint32_t i = 0; i < count; ++i) binaryTypes.push_back(c_.U8("member types"));
      layout.types.reserve(count);
      for (uint32_t i = 0; i < count; ++i) layout.types.push_back(ReadTypeInfo(binaryTypes[i], typesAt + i));
    }
    // The system kinds carry no library id; reading one for them would swallow the first four
    // bytes of their values.
    if (type == kClassWithMembers || type == kClassWithMembersAndTypes) LibraryReference(c_.pos());
    object.layout = layouts_.size();
    layouts_.push_back(std::move(layout));
    return id;
  }

  // The general array record: a kind, a rank, lengths, lower bounds and an element type.
  int32_t ReadBinaryArray(Object& object, size_t& lengthAt) {
    object.kind = Object::Kind::Array;
    const int32_t id = c_.I32("object id");
    const size_t kindAt = c_.pos();
    const uint8_t arrayKind = c_.U8("array kind");
    if (arrayKind > kArrayRectangularOffset) throw SaveFormatError("bad array kind " + std::to_string(arrayKind), kindAt);
    const size_t rankAt = c_.pos();
    const int32_t rank = c_.I32("array rank");
    if (rank < 1 || rank > kMaxArrayRank) throw SaveFormatError("bad array rank " + std::to_string(rank), rankAt);
    uint64_t total = 1;
    lengthAt = c_.pos();
    for (int32_t i = 0; i < rank; ++i) {
      const size_t dimensionAt = c_.pos();
      // The total is at most 2^31 - 1 before each step and so is the factor, so the product fits
      // 64 bits. Lengths 65536 and 65536 give 2^32 and are refused.
      total *= c_.Count("array length", 0);
      if (total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw SaveFormatError("array too large", dimensionAt);
    }
    bool zeroBased = true;
    // Only kinds from kArraySingleOffset up carry lower bounds. The read stands left of && so that
    // every bound is consumed; the other way round, a nonzero bound would stop the reading of
    // those after it.
    if (arrayKind >= kArraySingleOffset)
      for (int32_t i = 0; i < rank; ++i) zeroBased = c_.I32("array lower bound") == 0 && zeroBased;
    object.length = static_cast<uint32_t>(total);
    // Arrays of other shapes are still parsed, so the stream stays in step, but ArrayMember
    // refuses them as a field of the record.
    object.singleDimensional = rank == 1 && zeroBased && (arrayKind == kArraySingle || arrayKind == kArraySingleOffset);
    const size_t typeAt = c_.pos();
    const MemberType element = ReadTypeInfo(c_.U8("element type"), typeAt);
    if (element.binaryType == kTypePrimitive) {
      object.primitiveElements = true;
      object.elementPrimitive = element.primitive;
    }
    return id;
  }

  // A one-dimensional array of primitives, objects or strings.
  int32_t ReadSingleArray(uint8_t type, Object& object, size_t& lengthAt) {
    object.kind = Object::Kind::Array;
    const int32_t id = c_.I32("object id");
    lengthAt = c_.pos();
    // Nothing is allocated from this length here. Elements are added as their records arrive, and
    // ArrayMember caps the length before a result is sized by it.
    object.length = c_.Count("array length", 0);
    object.singleDimensional = true;
    if (type == kArraySinglePrimitive) {
      const size_t typeAt = c_.pos();
      object.primitiveElements = true;
      object.elementPrimitive = c_.U8("primitive type");
      if (!KnownPrimitive(object.elementPrimitive))
        throw SaveFormatError("bad primitive type " + std::to_string(object.elementPrimitive), typeAt);
    }
    return id;
  }

  void PushFrame(size_t index, size_t at) {
    const Object& object = objects_[index];
    // Strings and primitive arrays are already complete when they get here, so they have nothing
    // left to read through the stack.
    if (object.kind == Object::Kind::String || object.primitiveElements) return;
    if (stack_.size() == kMaxNesting) throw SaveFormatError("objects nested too deeply", at);
    stack_.push_back(Frame{index});
  }

  // Primitive elements are checked for size and left in place; only the ones the record
  // uses are decoded later.
  void ReadPrimitiveElements(Object& array, size_t lengthAt) {
    array.dataOffset = c_.pos();
    const size_t size = PrimitiveSize(array.elementPrimitive);
    if (size) {
      // Passing this test also proves that the product in the Skip below fits, since it is no
      // larger than the stream.
      if (static_cast<uint64_t>(array.length) * size > c_.remaining())
        throw SaveFormatError("array length " + std::to_string(array.length) + " exceeds the bytes left", lengthAt);
      c_.Skip(array.length * size, "array elements");
      return;
    }
    // This bounds the loop by the bytes present, so a false length fails at once. The values are
    // read only to find where each one ends, then discarded.
    c_.Need(array.length, "array elements");  // every variable-size element takes a byte or more
    for (uint32_t i = 0; i < array.length; ++i) ReadPrimitive(array.elementPrimitive);
  }

  // -- the record ---------------------------------------------------------------------------

  const Object& Resolve(int32_t id) const { return objects_[ids_.at(id)]; }

  // The values of a class object of the given name, in the order of the expected members.
  template <size_t N>
  std::array<const Value*, N> Members(const Object& object, std::string_view className,
                                      const std::array<std::string_view, N>& names, const std::string& what) const {
    if (object.kind != Object::Kind::Class)
      throw SaveFormatError(what + " is not a " + std::string(className) + " record", object.offset);
    const ClassLayout& layout = layouts_[object.layout];
    if (layout.name != className)
      throw SaveFormatError(what + " is a '" + layout.name + "', not a '" + std::string(className) + "'", object.offset);
    // An equal count, with unknown and repeated names refused below, means every expected name is
    // matched once, so no pointer in the result is null.
    if (layout.members.size() != N)
      throw SaveFormatError(what + " has " + std::to_string(layout.members.size()) + " members, not " + std::to_string(N),
                            object.offset);
    std::array<const Value*, N> found{};
    for (size_t m = 0; m < N; ++m) {
      size_t k = 0;
      while (k < N && names[k] != layout.members[m]) ++k;
      if (k == N || found[k])
        throw SaveFormatError(what + " has an unexpected member '" + layout.members[m] + "'", object.offset);
      // The stream's members may come in any order. If "lives" is first, m is 0 and k is 1, so
      // found[1] points at values[0]. The pointers stay valid because objects_ no longer grows in
      // this phase.
      found[k] = &object.values[m];
    }
    return found;
  }

  static int32_t Int(const Value& v, std::string_view name) {
    // The type must match exactly: a 16-bit or 64-bit integer is refused even when its value would
    // fit.
    if (v.kind != Value::Kind::Primitive || v.primitive != kInt32)
      throw SaveFormatError("member '" + std::string(name) + "' is not a 32-bit integer", v.offset);
    return static_cast<int32_t>(v.number);
  }

  static bool Bool(const Value& v, std::string_view name) {
    if (v.kind != Value::Kind::Primitive || v.primitive != kBoolean)
      throw SaveFormatError("member '" + std::string(name) + "' is not a boolean", v.offset);
    return v.number != 0;
  }

  const Object* ArrayMember(const Value& v, std::string_view name) const {
    // A null member leaves the optional field unset, which differs from an array of length 0: that
    // yields a present but empty vector.
    if (v.kind == Value::Kind::Null) return nullptr;
    if (v.kind != Value::Kind::Reference) throw SaveFormatError("member '" + std::string(name) + "' is not an array", v.offset);
    const Object& array = Resolve(v.ref);
    if (array.kind != Object::Kind::Array || !array.singleDimensional)
      throw SaveFormatError("member '" + std::string(name) + "' is not a one-dimensional array", array.offset);
    // Null runs let a very short stream claim an array of up to 2^31 - 1 entries. This cap is what
    // bounds the memory KeyFound and LevelTable take, so it must come before them.
    if (array.length > BinaryFormatter::kMaxArrayLength)
      throw SaveFormatError("member '" + std::string(name) + "' has " + std::to_string(array.length) + " entries, more than " +
                                std::to_string(BinaryFormatter::kMaxArrayLength),
                            array.offset);
    return &array;
  }

  std::vector<bool> KeyFound(const Object& array) const {
    if (!array.primitiveElements || array.elementPrimitive != kBoolean)
      throw SaveFormatError("member 'keyFound' is not an array of booleans", array.offset);
    std::vector<bool> keys(array.length);
    for (uint32_t i = 0; i < array.length; ++i) {
      // The unchecked At is within bounds here: ReadPrimitiveElements made sure that length bytes
      // follow dataOffset, one for each boolean.
      const uint8_t b = c_.At(array.dataOffset + i);
      if (b > 1) throw SaveFormatError("boolean byte " + std::to_string(b) + " is neither 0 nor 1", array.dataOffset + i);
      keys[i] = b != 0;
    }
    return keys;
  }

  std::vector<std::optional<LevelData>> LevelTable(const Object& array) const {
    if (array.primitiveElements) throw SaveFormatError("member 'levelData' is not an array of LevelData", array.offset);
    std::vector<std::optional<LevelData>> table;
    table.reserve(array.length);
    for (const Value& v : array.values) {
      if (v.kind == Value::Kind::Null) {
        // Runs are expanded so that table.size() is the index of the next entry. A reference, a
        // run of 3 and another reference put the second one at entry 4, and error messages name it
        // so.
        table.insert(table.end(), v.nullCount, std::nullopt);
        continue;
      }
      const std::string what = "level table entry " + std::to_string(table.size());
      if (v.kind != Value::Kind::Reference) throw SaveFormatError(what + " is not a LevelData", v.offset);
      const auto m = Members(Resolve(v.ref), "LevelData", kLevelDataMembers, what);
      table.push_back(LevelData{.levelNumber = Int(*m[0], kLevelDataMembers[0]),
                                .isUnlocked = Bool(*m[1], kLevelDataMembers[1]),
                                .starsAwarded = Int(*m[2], kLevelDataMembers[2])});
    }
    return table;
  }

  GameData BuildGameData() const {
    // The root id comes from the header and is not among pendingRefs_, so FinishStream has not
    // checked it. Without this test, Resolve would throw std::out_of_range in place of a
    // SaveFormatError.
    if (!ids_.contains(rootId_)) throw SaveFormatError("root object id " + std::to_string(rootId_) + " is missing", rootAt_);
    const auto m = Members(Resolve(rootId_), "GameData", kGameDataMembers, "root object");
    GameData data;
    // Only types and structure are checked here; whether the numbers make sense, such as lives
    // from 1 to 9, is for RecordFault to judge.
    data.coinCount = Int(*m[0], kGameDataMembers[0]);
    data.lives = Int(*m[1], kGameDataMembers[1]);
    data.score = Int(*m[2], kGameDataMembers[2]);
    if (const Object* keys = ArrayMember(*m[3], kGameDataMembers[3])) data.keyFound = KeyFound(*keys);
    if (const Object* table = ArrayMember(*m[4], kGameDataMembers[4])) data.levelData = LevelTable(*table);
    data.isFirstBoot = Bool(*m[5], kGameDataMembers[5]);
    data.firstTimePlaying = Int(*m[6], kGameDataMembers[6]);
    data.playSound = Bool(*m[7], kGameDataMembers[7]);
    data.playMusic = Bool(*m[8], kGameDataMembers[8]);
    return data;
  }

  // ReadRecords leaves this at the end of the stream. KeyFound then uses it only for lookups by
  // offset, which do not move it.
  Cursor c_;
  int32_t rootId_ = 0;
  size_t rootAt_ = 0;
  std::vector<ClassLayout> layouts_;
  std::vector<Object> objects_;
  std::vector<int32_t> idOf_;
  std::unordered_map<int32_t, size_t> ids_;
  std::unordered_map<int32_t, size_t> libraries_;
  std::vector<std::pair<int32_t, size_t>> pendingRefs_;
  std::vector<std::pair<int32_t, size_t>> pendingLibraries_;
  // Objects whose values are still being read, outermost first. Empty means the next byte starts a
  // top-level record.
  std::vector<Frame> stack_;
};

}  // namespace

// The result owns all its data, so the bytes need to live only for the duration of this call.
GameData BinaryFormatter::Deserialize(std::span<const uint8_t> bytes) { return StreamReader(bytes).Read(); }

}  // namespace td
