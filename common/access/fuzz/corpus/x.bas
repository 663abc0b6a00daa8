Version =20
Begin Report
    Width =5000
    Caption ="x"
    Begin
        Begin Section
            Height =300
            Name ="Detail"
            Begin
                Begin TextBox
                    Name ="txtNr"
                    ControlSource ="Nr"
                End
            End
        End
    End
End
