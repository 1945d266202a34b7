#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace quavelin {

// The one object that holds the current implementation of every platform
// service. A service is an abstract class `T` with a static
// `std::unique_ptr<T> makeDefault()` (its Linux implementation); tests install
// fakes with `install<T>()` and drop them with `reset()`.
class Platform {
public:
    static Platform& current();

    template <class T>
    T& service()
    {
        std::lock_guard lock(m_mutex);
        auto it = m_services.find(std::type_index(typeid(T)));
        if (it == m_services.end()) {
            auto made = T::makeDefault();
            T* raw = made.get();
            m_services.emplace(std::type_index(typeid(T)), Holder{raw, [p = made.release()] { delete p; }});
            return *raw;
        }
        return *static_cast<T*>(it->second.object);
    }

    template <class T>
    T& install(std::unique_ptr<T> impl)
    {
        T* raw = impl.get();
        Holder old;
        {
            std::lock_guard lock(m_mutex);
            auto key = std::type_index(typeid(T));
            if (auto it = m_services.find(key); it != m_services.end()) {
                old = std::move(it->second);
                m_services.erase(it);
            }
            m_services.emplace(key, Holder{raw, [p = impl.release()] { delete p; }});
        }
        return *raw;
    }

    // Installs a new Impl as the implementation of Base; returns it.
    template <class Base, class Impl, class... Args>
    Impl& installNew(Args&&... args)
    {
        auto impl = std::make_unique<Impl>(std::forward<Args>(args)...);
        Impl* raw = impl.get();
        install<Base>(std::unique_ptr<Base>(impl.release()));
        return *raw;
    }

    template <class T>
    bool has()
    {
        std::lock_guard lock(m_mutex);
        return m_services.contains(std::type_index(typeid(T)));
    }

    // Destroys every installed service; the next call makes the defaults again.
    void reset();

    ~Platform();

private:
    struct Holder {
        void* object = nullptr;
        std::function<void()> destroy;
        Holder() = default;
        Holder(void* o, std::function<void()> d) : object(o), destroy(std::move(d)) {}
        Holder(Holder&& other) noexcept : object(other.object), destroy(std::move(other.destroy)) { other.object = nullptr; other.destroy = {}; }
        Holder& operator=(Holder&& other) noexcept
        {
            if (this != &other) {
                if (destroy) destroy();
                object = other.object;
                destroy = std::move(other.destroy);
                other.object = nullptr;
                other.destroy = {};
            }
            return *this;
        }
        ~Holder() { if (destroy) destroy(); }
    };
    std::mutex m_mutex;
    std::unordered_map<std::type_index, Holder> m_services;
};

} // namespace quavelin
