// CObject, the class library's object base class: the collections derive
// from it, so that callers can hold and destroy them as CObject*. Of what
// the class library offers here only what needs no run-time class
// information: the virtual destructor and the validity check.
#pragma once

class CObject {
 public:
  virtual ~CObject() = default;

  // Checks the object's inner state; this base has none to check.
  virtual void AssertValid() const {}

 protected:
  // Made only as the base of another class. Copies are the derived
  // class's to allow: the collections copy deeply.
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};
