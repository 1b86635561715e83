// The editing component's lexer-object interfaces, as its reference describes them:
// a lexer (ILexer5) colours a document through the document's interface (IDocument).
// The libraries ship no headers; the methods are declared here in the component's
// exact order, since both sides call them through their virtual tables.
#pragma once

#include <cstddef>

#include "gtkscintilla.h"

namespace Scintilla {

typedef ptrdiff_t Sci_Position;
typedef size_t Sci_PositionU;

// The interface versions the two sides answer from Version().
enum { kDocumentVersionRelease4 = 2 };
enum { kLexerVersionRelease5 = 3 };

class IDocument {
 public:
  virtual int Version() const = 0;
  virtual void SetErrorStatus(int status) = 0;
  virtual Sci_Position Length() const = 0;
  virtual void GetCharRange(char *buffer, Sci_Position position, Sci_Position lengthRetrieve) const = 0;
  virtual char StyleAt(Sci_Position position) const = 0;
  virtual Sci_Position LineFromPosition(Sci_Position position) const = 0;
  virtual Sci_Position LineStart(Sci_Position line) const = 0;
  virtual int GetLevel(Sci_Position line) const = 0;
  virtual int SetLevel(Sci_Position line, int level) = 0;
  virtual int GetLineState(Sci_Position line) const = 0;
  virtual int SetLineState(Sci_Position line, int state) = 0;
  virtual void StartStyling(Sci_Position position) = 0;
  virtual bool SetStyleFor(Sci_Position length, char style) = 0;
  virtual bool SetStyles(Sci_Position length, const char *styles) = 0;
  virtual void DecorationSetCurrentIndicator(int indicator) = 0;
  virtual void DecorationFillRange(Sci_Position position, int value, Sci_Position fillLength) = 0;
  virtual void ChangeLexerState(Sci_Position start, Sci_Position end) = 0;
  virtual int CodePage() const = 0;
  virtual bool IsDBCSLeadByte(char ch) const = 0;
  virtual const char *BufferPointer() = 0;
  virtual int GetLineIndentation(Sci_Position line) = 0;
  virtual Sci_Position LineEnd(Sci_Position line) const = 0;
  virtual Sci_Position GetRelativePosition(Sci_Position positionStart, Sci_Position characterOffset) const = 0;
  virtual int GetCharacterAndWidth(Sci_Position position, Sci_Position *pWidth) const = 0;

 protected:
  ~IDocument() = default;
};

class ILexer4 {
 public:
  virtual int Version() const = 0;
  virtual void Release() = 0;
  virtual const char *PropertyNames() = 0;
  virtual int PropertyType(const char *name) = 0;
  virtual const char *DescribeProperty(const char *name) = 0;
  virtual Sci_Position PropertySet(const char *key, const char *val) = 0;
  virtual const char *DescribeWordListSets() = 0;
  virtual Sci_Position WordListSet(int n, const char *wl) = 0;
  virtual void Lex(Sci_PositionU startPos, Sci_Position lengthDoc, int initStyle, IDocument *pAccess) = 0;
  virtual void Fold(Sci_PositionU startPos, Sci_Position lengthDoc, int initStyle, IDocument *pAccess) = 0;
  virtual void *PrivateCall(int operation, void *pointer) = 0;
  virtual int LineEndTypesSupported() = 0;
  virtual int AllocateSubStyles(int styleBase, int numberStyles) = 0;
  virtual int SubStylesStart(int styleBase) = 0;
  virtual int SubStylesLength(int styleBase) = 0;
  virtual int StyleFromSubStyle(int subStyle) = 0;
  virtual int PrimaryStyleFromStyle(int style) = 0;
  virtual void FreeSubStyles() = 0;
  virtual void SetIdentifiers(int style, const char *identifiers) = 0;
  virtual int DistanceToSecondaryStyles() = 0;
  virtual const char *GetSubStyleBases() = 0;
  virtual int NamedStyles() = 0;
  virtual const char *NameOfStyle(int style) = 0;
  virtual const char *TagsOfStyle(int style) = 0;
  virtual const char *DescriptionOfStyle(int style) = 0;

 protected:
  ~ILexer4() = default;
};

class ILexer5 : public ILexer4 {
 public:
  virtual const char *GetName() = 0;
  virtual int GetIdentifier() = 0;
  virtual const char *PropertyGet(const char *key) = 0;

 protected:
  ~ILexer5() = default;
};

}  // namespace Scintilla

// A new lexer of the lexer library for the component's numeric lexer id, or NULL when
// there is none. The caller owns it (Release) until it hands it to the component.
Scintilla::ILexer5 *gtk_scintilla_create_lexer(gint lexer);

// Hands a lexer object to the component, which owns it from then on and releases it
// when another replaces it or the document goes away; NULL removes the lexer.
void gtk_scintilla_set_lexer_object(GtkScintilla *sci, Scintilla::ILexer5 *lexer);

// The lexer's private call (PrivateCall) through the component: what the widget's
// lexer answers `operation` with, or NULL without a lexer.
void *gtk_scintilla_private_lexer_call(GtkScintilla *sci, gint operation, void *pointer);
