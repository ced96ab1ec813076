## -*- texinfo -*-
## @deftypefn {} {@var{y} =} IFFT (@var{S})
## Real sequence of the half spectrum @var{S}, computed by the kelifft module.
##
## @var{S} is a real double matrix of np >= 1 rows and 2 columns as
## @code{FFT} returns it: row k+1 holds the real and the imaginary part of
## the coefficient of frequency k.  The result is a column of n values,
##
## @example
## y[m] = sum over k = 0 ... n-1 of X[k] * exp(-2*pi*i*k*m/n),   m = 0 ... n-1
## @end example
##
## where X[k] for k > n/2 is the complex conjugate of X[n-k].  The exponent
## is negative and no factor 1/n is applied, so @code{IFFT (FFT (x))} is
## n*x (as a column).
##
## The length n follows from the last row: n = 2*np - 1 when its imaginary
## part is nonzero and n = 2*np - 2 when it is zero (a NaN counts as zero);
## a single row gives n = 1, and then its imaginary part must be zero.
## The exception: a sequence of odd length whose last imaginary part
## happens to be exactly 0 comes back one value shorter, as an even one.
##
## Example:
##
## @example
## @group
## x = [1; 2; 3; 4];
## y = IFFT (FFT (x))
##   @result{} y = [4; 8; 12; 16]
## # from a complex half spectrum z (Octave's sign convention):
## z = fft (x)(1:3);
## y = IFFT ([real(z), -imag(z)]) / numel (x)   # gives x back
## @end group
## @end example
##
## Anything but a real double matrix of 2 columns is refused: see
## @code{FFT} for the error identifiers.
## @seealso{FFT, ifft}
## @end deftypefn

function varargout = IFFT (varargin)
  try
    [varargout{1:max(nargout, 1)}] = __kelifft__ ("IFFT", varargin{:});
  catch err
    ## The gateway's errors carry its own name in front; the caller called IFFT.
    error (err.identifier, "%s", regexprep (err.message, "^__kelifft__: ", ""));
  end_try_catch
endfunction
