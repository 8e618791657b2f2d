// Ref<T>: a weak handle to a scene object or component.
//
// A Ref never dangles: every object owns a small shared handle block whose pointer is
// cleared when the object is destroyed, and a Ref holds the block, not the object. Using an
// empty Ref (operator->, operator*) throws MissingReference; the engine catches it around
// every hook call, writes one error line and goes on with the game.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

class Object;

// What a handle points at; shared by the object and every Ref to it.
struct HandleBlock {
    Object* target = nullptr;
    std::string description;  // kept after destruction, for error lines
};

// Thrown by a use of an empty Ref; caught around each hook call.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Interns a label (a field name such as "cameras[1]") for the lifetime of the program.
const std::string* internLabel(const std::string& label);

// The base of everything a Ref can point at: GameObject and Component.
class Object {
public:
    Object() : handle_(std::make_shared<HandleBlock>()) { handle_->target = this; }
    // A copy is a new object with a handle of its own (used when instantiating templates).
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { handle_->target = nullptr; }

    const std::shared_ptr<HandleBlock>& handle() const { return handle_; }
    // A short text naming the object in error lines, e.g. Camera on "Main Camera".
    virtual std::string describe() const = 0;

    // Engine use: called when the object is being destroyed, while it still works; keeps
    // its description and empties every Ref to it. The description is made only where a
    // Ref still holds the handle to say it in an error line: a scene unload releases
    // thousands that nothing refers to.
    void releaseHandle() {
        if (handle_->target) {
            if (handle_.use_count() > 1) handle_->description = describe();
            handle_->target = nullptr;
        }
    }

private:
    std::shared_ptr<HandleBlock> handle_;
};

[[noreturn]] void throwMissingReference(const std::string* label, const char* typeName,
                                        const HandleBlock* block);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit from a live object, as scripts expect
        if (target) block_ = static_cast<const Object*>(target)->handle();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : block_(other.block()), label_(other.label()) {}

    // The live target, or nullptr when it was never set or has been destroyed.
    T* get() const { return block_ && block_->target ? static_cast<T*>(block_->target) : nullptr; }
    T* operator->() const { return require(); }
    T& operator*() const { return *require(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    void reset() { block_.reset(); }
    // Engine use: points the handle at another object's block (instantiation remaps
    // references inside a copied template to the copy).
    void setBlock(std::shared_ptr<HandleBlock> block) { block_ = std::move(block); }
    // The field name used in a missing-reference error line.
    void setLabel(const std::string* label) { label_ = label; }
    const std::string* label() const { return label_; }
    const std::shared_ptr<HandleBlock>& block() const { return block_; }

private:
    T* require() const {
        T* p = get();
        if (!p) throwMissingReference(label_, T::staticTypeName(), block_.get());
        return p;
    }

    std::shared_ptr<HandleBlock> block_;
    const std::string* label_ = nullptr;
};

// Casts a Ref to a derived type; empty when the target is not a U.
template <class U, class T>
Ref<U> refCast(const Ref<T>& ref) {
    return Ref<U>(dynamic_cast<U*>(ref.get()));
}

}  // namespace engine
