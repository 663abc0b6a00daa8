Begin Report
    PrtMip = Begin
        0x01zz
    End
End
