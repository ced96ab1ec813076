// IFFT(S, n) and IFFT(S): the real sequence of a half spectrum, computed by
// the kelifft module that the package's shared library hosts. The tests at
// the end of this file become IFFT.cc-tst in the package, for `test IFFT`.
#include <octave/oct.h>

#include <cmath>
#include <cstddef>
#include <string>

#include "octave/length_check.h"
#include "octave/overflow.h"
#include "octave/refusal.h"
#include "octave/session.h"

namespace {

// The length n of IFFT(S, n): a whole number of at least 1, or an error.
std::size_t length_argument(const octave_value &n) {
  const bool scalar = n.is_double_type() && !n.iscomplex() && !n.issparse() && n.numel() == 1;
  const double value = scalar ? n.double_value() : 0.0;
  if (!scalar || !(value >= 1.0) || value != std::floor(value) || value > 9007199254740992.0)
    error_with_id("kelifft:badlength", "IFFT (S, n) needs the length n as a whole number of at least 1");
  return static_cast<std::size_t>(value);
}

}  // namespace

DEFUN_DLD(IFFT, args, nargout, R"doc(-*- texinfo -*-
@deftypefn  {} {@var{y} =} IFFT (@var{S}, @var{n})
@deftypefnx {} {@var{y} =} IFFT (@var{S})
Real sequence of n values from the half spectrum @var{S}, computed by the
kelifft module.

@var{S} is a real double matrix of np >= 1 rows and 2 columns as
@code{FFT} returns it: row k+1 holds the real and the imaginary part of
the coefficient of frequency k.  The result is a column of n values,

@example
y[m] = sum over k = 0 ... n-1 of X[k] * exp(-2*pi*i*k*m/n),   m = 0 ... n-1
@end example

where X[k] for k > n/2 is the complex conjugate of X[n-k].  The exponent
is negative and no factor 1/n is applied, so @code{IFFT (FFT (x), numel
(x))} is n*x (as a column).

Give the length n: @code{IFFT (S, n)} returns n values or fails with the
error @code{kelifft:length}, never a shorter signal.  The module decides the
length from the last row alone: n = 2*np - 1 when its imaginary part is
nonzero and n = 2*np - 2 when it is zero (a NaN counts as zero); a single
row gives n = 1, and then its imaginary part must be zero.  So a sequence of
odd length whose last imaginary part happens to be exactly 0 (for instance
@code{FFT ([1 0 0 0 0])}) comes back from @code{IFFT (S)} one value shorter,
as an even one, and @code{IFFT (S, 5)} says so with an error.  Such a
signal comes back whole once a zero is appended to it before @code{FFT}.

Example:

@example
@group
x = [1; 2; 3; 4; 5];
y = IFFT (FFT (x), 5)
  @result{} y = [5; 10; 15; 20; 25]
# from a complex half spectrum z (Octave's sign convention):
z = fft (x)(1:3);
y = IFFT ([real(z), -imag(z)], 5) / 5   # gives x back
@end group
@end example

Finite coefficients of very large magnitude can overflow the module's fixed
arithmetic: the result then holds Inf or NaN, returned as the module gave
them, with the warning @code{kelifft:overflow} (see @code{FFT}).

Errors, by identifier:
@table @code
@item kelifft:length
@code{IFFT (S, n)}: the module made another number of values than n
@item kelifft:badlength
n is not a whole number of at least 1
@item kelifft:status13
a complex, single, integer, logical, char, sparse, cell or struct @var{S}:
@code{IFFT} needs a real double matrix of 2 columns
@item kelifft:status2
an empty @var{S}
@item kelifft:status6
@var{S} of another number of columns than 2, of more than two dimensions,
or a single row with a nonzero imaginary part
@item kelifft:status1
no memory for the result or the scratch block, or a length beyond the
module's longest (which the sentence names)
@item kelifft:nargin, kelifft:nargout, kelifft:load, kelifft:host
as for @code{FFT}
@end table
@seealso{FFT, ifft}
@end deftypefn)doc") {
  if (args.length() < 1 || args.length() > 2)
    error_with_id("kelifft:nargin", "IFFT takes the half spectrum S and, as IFFT (S, n), the length n (called with %d arguments)",
                  static_cast<int>(args.length()));
  if (nargout > 1) error_with_id("kelifft:nargout", "IFFT gives one result (asked for %d)", nargout);
  const octave_value &S = args(0);
  const bool length_given = args.length() == 2;
  const std::size_t wanted = length_given ? length_argument(args(1)) : 0;
  constexpr const char *kWanted = "IFFT needs a real double matrix of 2 columns";
  if (S.ndims() > 2 && !S.isempty())
    error_with_id("kelifft:status6", "%s, not %s", kWanted, kelioct::what_is(S).c_str());

  kelioct::CallWords words;
  words.name = "IFFT";
  words.wanted = kWanted;
  const auto rows = static_cast<std::size_t>(S.rows());
  words.rows = rows;
  words.length = wanted;
  if (!length_given && rows > 0 && S.columns() == 2 && S.is_double_type() && !S.iscomplex() && !S.issparse()) {
    const NDArray values = S.array_value();  // shares the argument's storage
    words.length = kelioct::made_length(rows, values.data()[2 * rows - 1]);
  }
  const Matrix y = kelioct::run_function(words, S);
  const auto made = static_cast<std::size_t>(y.rows());
  if (y.cols() != 1 || made < 1 || made > 2 * rows)
    error_with_id("kelifft:host", "IFFT: the module returned a %ldx%ld matrix for %ld rows, not a column of at most %ld values",
                  static_cast<long>(y.rows()), static_cast<long>(y.cols()), static_cast<long>(rows),
                  static_cast<long>(2 * rows));
  if (length_given) kelioct::check_length(wanted, made, rows);
  kelioct::warn_if_overflowed("IFFT", S, y, made);
  return ovl(y);
}

/*
%!test
%! ## The round trip IFFT (FFT (x), n) = n*x for lengths of every method,
%! ## odd ones whose last imaginary part is not 0 among them; and IFFT (S)
%! ## gives the same bits when the length is the one the module decides.
%! for n = [1 2 3 4 5 7 8 9 64 77 99 100 101 1000 1001 1024 1234 4096]
%!   randn ("state", n);
%!   x = randn (n, 1);
%!   if (n == 1)
%!     S = [x, 0];
%!   else
%!     S = FFT (x);
%!   endif
%!   y = IFFT (S, n);
%!   assert (size (y), [n, 1]);
%!   assert (norm (y - n * x) / norm (n * x) < 16 * eps * (n + 64), "n = %d", n);
%!   assert (isequal (IFFT (S), y), "n = %d: IFFT (S) differs", n);
%! endfor

%!test
%! ## Against conj of Octave's ifft for every method: the module's exponent
%! ## is negative, Octave's ifft divides by n.
%! for n = [6 9 16 77 100 101 1000 1001 1024]
%!   randn ("state", n + 1);
%!   np = floor (n / 2) + 1;
%!   S = randn (np, 2);
%!   S(1, 2) = 0;
%!   if (mod (n, 2) == 0)
%!     S(np, 2) = 0;
%!   endif
%!   z = complex (S(:, 1), -S(:, 2));          # Octave's sign convention
%!   full = [z; conj(z(end - (mod (n, 2) == 0):-1:2))];
%!   want = n * real (ifft (full));
%!   y = IFFT (S, n);
%!   assert (norm (y - want) / norm (want) < 16 * eps * (n + 64), "n = %d", n);
%! endfor

%!test
%! ## The row order of the argument: the imaginary part enters with +sin.
%! m = (0:2)';
%! assert (IFFT ([3 0; 1 1], 3), 3 + 2 * (cos (2 * pi * m / 3) + sin (2 * pi * m / 3)), 1e-14);
%! assert (IFFT ([10 0; -2 -2; -2 0], 4), [4; 8; 12; 16], 1e-14);
%! assert (IFFT ([5 0]), 5);

%!test
%! ## An odd signal whose last imaginary part is exactly 0: IFFT (S) gives
%! ## the even length one shorter, IFFT (S, n) refuses it.
%! S = FFT ([1 0 0 0 0]);
%! assert (S(end, 2), 0);
%! assert (numel (IFFT (S)), 4);
%! try
%!   IFFT (S, 5);
%!   error ("IFFT (S, 5) returned");
%! catch err
%!   assert (err.identifier, "kelifft:length");
%!   assert (! isempty (strfind (err.message, "the spectrum is of a signal of 5 values, but IFFT returned 4")), err.message);
%! end_try_catch
%! assert (IFFT (FFT ([1 0 0 0 0 0]), 6), [6; 0; 0; 0; 0; 0], 1e-14);   # a zero appended

%!test
%! ## Overflow: the values as the module gave them, and the warning, here
%! ## turned into an error to be caught.
%! state = warning ("query", "kelifft:overflow");
%! unwind_protect
%!   warning ("off", "kelifft:overflow");
%!   y = IFFT ([realmax, 0; realmax, 0], 2);
%!   assert (y(1), Inf);
%!   warning ("error", "kelifft:overflow");
%!   try
%!     IFFT ([realmax, 0; realmax, 0], 2);
%!     error ("no overflow warning");
%!   catch err
%!     assert (err.identifier, "kelifft:overflow");
%!     assert (! isempty (strfind (err.message, "IFFT of length 2 overflowed")), err.message);
%!   end_try_catch
%!   y = IFFT ([NaN, 0; 1, 0], 2);          # not finite going in: no warning
%!   assert (isnan (y(1)));
%! unwind_protect_cleanup
%!   warning (state.state, "kelifft:overflow");
%! end_unwind_protect

%!warning <IFFT of length 2 overflowed> IFFT ([realmax, 0; realmax, 0], 2);

%!error <the spectrum is of a signal of 7 values, but IFFT returned 5> IFFT (FFT (1:5), 7)
%!error id=kelifft:length IFFT (FFT (1:4), 3)
%!error id=kelifft:badlength IFFT (FFT (1:4), 2.5)
%!error id=kelifft:badlength IFFT (FFT (1:4), 0)
%!error id=kelifft:badlength IFFT (FFT (1:4), [4 4])
%!error id=kelifft:badlength IFFT (FFT (1:4), "4")
%!error id=kelifft:badlength IFFT (FFT (1:4), NaN)
%!error <IFFT needs a real double matrix of 2 columns, not a complex double array of 2x2 \(status 13\)> IFFT ([1 0; 2 0] + 1i)
%!error <not a single array of 2x2> IFFT (single ([1 0; 2 0]))
%!error <not an int8 array> IFFT (int8 ([1 0; 2 0]))
%!error <not a sparse matrix> IFFT (sparse ([1 0; 2 1]))
%!error <the argument of IFFT has no value \(status 2\)> IFFT (zeros (0, 2))
%!error id=kelifft:status6 IFFT (ones (3, 3))
%!error id=kelifft:status6 IFFT ((1:4)')
%!error id=kelifft:status6 IFFT ([5, 0.5])
%!error <not a double array of 2x2x2> IFFT (ones (2, 2, 2))
%!error id=kelifft:nargin IFFT ()
%!error id=kelifft:nargin IFFT ([1 0; 2 0], 2, 3)
%!error id=kelifft:nargout [a, b] = IFFT ([1 0; 2 0])
*/
